#include "CommandLine.h"

#include <algorithm>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "shellapi.h"
#include "Commands.h"
#include "Console.h"
#include "ExitCodes.h"
#include "Version.h"
#include "WideUtf8.h"

#ifndef _WIN32
#include "PrefixCommands.h"
#include "prefix_option.h"
#endif

namespace {

// The arguments after the program name, as UTF-8.
std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; argv && i < count; ++i) args.push_back(WideToUtf8(argv[i]));
    if (argv) LocalFree(argv);
    return args;
}

struct Request {
    std::string command;  // empty: the window
    std::string prefix;
    bool prefixGiven = false;
    std::string steamApp;  // --steam-app: the prefix of this Steam game
    bool steamAppGiven = false;
    bool all = false;      // status --all
    bool json = false;
};

// --prefix, before the command or after it. On Windows drive C: is the system's: the option
// is not offered there, and naming it is a usage error that says so.
void AddPrefixOption(CLI::App& app, Request& request) {
    CLI::Option* option = app.add_option_function<std::string>(
        "--prefix",
        [&request](const std::string& dir) {
            request.prefix = dir;
            request.prefixGiven = true;
        },
        "The Wine prefix to work on, as WINEPREFIX names one (default: $WINEPREFIX, else "
        "~/.wine); drive C: is its drive_c folder");
    option->option_text("DIR");
    CLI::Option* steamApp = app.add_option_function<std::string>(
        "--steam-app",
        [&request](const std::string& id) {
            request.steamApp = id;
            request.steamAppGiven = true;
        },
        "The Wine prefix Steam made for this game (its app id), in any library folder");
    steamApp->option_text("ID");
#ifdef _WIN32
    option->group("");
    steamApp->group("");
#endif
}

void DescribeCommands(CLI::App& app, Request& request) {
    AddPrefixOption(app, request);
    struct Command {
        const char* name;
        const char* help;
    };
    static const Command kCommands[] = {
        {"status",
         "Tell whether the decoder folder is there and complete (exit 0 complete, "
         "3 incomplete, 4 not found)"},
        {"repair", "Unpack the decoder files into the decoder folder (exit 0 done, 1 not)"},
        {"restore", "Empty the decoder folder (exit 0 done, 1 not)"},
        {"list", "List the Wine prefixes found in the usual places (Wine, winetricks, Lutris, "
                 "Bottles, PlayOnLinux, Steam)"},
    };
    for (const Command& command : kCommands) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        AddPrefixOption(*sub, request);
        sub->add_flag("--json", request.json, "Print one JSON object instead of lines");
        sub->callback([&request, name = command.name] { request.command = name; });
        if (std::string(command.name) == "status")
            sub->add_flag("--all", request.all,
                          "Every prefix that 'list' finds, a line each (exit code: the worst)");
#ifdef _WIN32
        if (std::string(command.name) == "list") sub->group("");
#endif
    }
    app.require_subcommand(0, 1);
    app.footer(
        "Without a command Sonvira opens its window. Exit codes: 0 done (status: complete), "
        "1 failed or no Wine prefix, 2 usage error, 3 incomplete, 4 not found.");
}

int Usage(const std::string& problem) {
    OpenConsoleStreams();
    WriteErr("sonvira: " + problem + "\nRun 'sonvira --help' for the commands.\n");
    return EXIT_USAGE;
}

}  // namespace

bool HandleCommandLine(HMODULE module, int* exitCode) {
    Request request;
    CLI::App app("Sonvira keeps the RealMedia decoder folder of a Windows media player.",
                 "sonvira");
    const std::string version = ProgramVersion(module);
    app.set_version_flag("--version", "Sonvira " + (version.empty() ? "(unknown)" : version),
                         "Print the version and exit");
    DescribeCommands(app, request);

    std::vector<std::string> args = Arguments();
    std::reverse(args.begin(), args.end());  // the parser takes them last first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        OpenConsoleStreams();
        WriteOut(app.help());
        *exitCode = EXIT_DONE;
        return false;
    } catch (const CLI::CallForVersion& shown) {
        OpenConsoleStreams();
        WriteOut(std::string(shown.what()) + "\n");
        *exitCode = EXIT_DONE;
        return false;
    } catch (const CLI::ParseError& error) {
        *exitCode = Usage(error.what());
        return false;
    }

    const bool everyPrefix = request.command == "list" || request.all;
    if (everyPrefix || request.steamAppGiven) {
#ifdef _WIN32
        *exitCode = Usage(
            "list, status --all and --steam-app find Wine prefixes; on Windows Sonvira works on "
            "drive C:");
        return false;
#else
        if (everyPrefix && (request.prefixGiven || request.steamAppGiven)) {
            *exitCode = Usage(request.command + (request.all ? " --all" : "") +
                              " looks at every prefix; --prefix and --steam-app name one");
            return false;
        }
        if (request.steamAppGiven) {
            if (request.prefixGiven) {
                *exitCode = Usage("--prefix and --steam-app both name a prefix; give one");
                return false;
            }
            if (request.steamApp.empty() ||
                request.steamApp.find_first_not_of("0123456789") != std::string::npos) {
                *exitCode =
                    Usage("--steam-app needs a Steam app id (digits), as in --steam-app 620");
                return false;
            }
            std::string problem;
            if (!FindSteamAppPrefix(request.steamApp, &request.prefix, &problem)) {
                OpenConsoleStreams();
                *exitCode = ReportPrefixFailure(problem, request.json);
                return false;
            }
            request.prefixGiven = true;
        }
#endif
    }
    if (request.prefixGiven) {
#ifdef _WIN32
        *exitCode = Usage("--prefix names a Wine prefix; on Windows Sonvira works on drive C:");
        return false;
#else
        if (!UseWinePrefix(Utf8ToWide(request.prefix))) {
            *exitCode = Usage("--prefix needs a folder");
            return false;
        }
#endif
    }
    if (request.command.empty()) return true;

    OpenConsoleStreams();
#ifndef _WIN32
    if (everyPrefix) {
        *exitCode = request.all ? StatusOfAllPrefixes(request.json) : ListPrefixes(request.json);
        return false;
    }
#endif
    *exitCode = RunCommand(module, request.command, request.json);
    return false;
}

void ReportNoWindow() {
    OpenConsoleStreams();
#ifdef _WIN32
    WriteErr(
        "sonvira: the window could not be opened; 'sonvira status', 'repair' and "
        "'restore' work without it (see 'sonvira --help')\n");
#else
    WriteErr(
        "sonvira: the window needs a graphical display (DISPLAY or WAYLAND_DISPLAY), "
        "and none could be opened; without one use 'sonvira status', 'repair' or "
        "'restore' (see 'sonvira --help')\n");
#endif
}
