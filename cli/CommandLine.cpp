#include "CommandLine.h"

#include <algorithm>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "shellapi.h"
#include "Commands.h"
#include "Console.h"
#include "ExitCodes.h"
#include "Output.h"
#include "Payload.h"
#include "Version.h"
#include "WideUtf8.h"

#ifndef _WIN32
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
    bool json = false;
    bool wait = false;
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
#ifdef _WIN32
    option->group("");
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
    };
    for (const Command& command : kCommands) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        AddPrefixOption(*sub, request);
        sub->add_flag("--json", request.json, "Print one JSON object instead of lines");
        if (std::string(command.name) != "status")
            sub->add_flag("--wait", request.wait,
                          "When another repair or restore is running on the folder, wait for "
                          "it to end instead of failing");
        sub->callback([&request, name = command.name] { request.command = name; });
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
    std::string versionText = "Sonvira " + (version.empty() ? "(unknown)" : version);
    if (ReadPayloadManifest(module).placeholder)
        versionText += " (placeholder build)\n" + std::string(kPlaceholderBuildNote);
    app.set_version_flag("--version", versionText, "Print the version and exit");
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
    *exitCode = RunCommand(module, request.command, request.json, request.wait);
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
