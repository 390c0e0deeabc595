#include "CommandLine.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "shellapi.h"
#include "Commands.h"
#include "Console.h"
#include "ExitCodes.h"
#include "JsonReply.h"
#include "Output.h"
#include "Payload.h"
#include "Version.h"
#include "WideUtf8.h"

#ifndef _WIN32
#include "PrefixCommands.h"
#include "prefix_option.h"
#endif

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

const char* const kCommandNames[] = {"status", "repair", "restore"};

// The arguments after the program name, as UTF-8.
std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // argv[0] is the program name. A null argv leaves the list empty, which parses as a request
    // for the window.
    for (int i = 1; argv && i < count; ++i) args.push_back(WideToUtf8(argv[i]));
    // The whole array is one block, so a single free releases the strings too; they have been
    // converted by now.
    if (argv) LocalFree(argv);
    return args;
}

struct Request {
    std::string command;  // empty: the window
    std::string prefix;
    bool prefixGiven = false;
    std::string steamApp;  // --steam-app: the prefix of this Steam game
    bool steamAppGiven = false;
    bool all = false;  // status --all
    bool json = false;
    bool wait = false;
};

// Whether the console program (Sonvira.com) started this one to run a command: then a
// command line that asks for no command is a usage error there, not a window.
bool StartedFromConsoleProgram() {
#ifdef _WIN32
    wchar_t value[8];
    const DWORD length = GetEnvironmentVariableW(kConsoleProgramVariable, value, 8);
    SetEnvironmentVariableW(kConsoleProgramVariable, NULL);  // not for what this one starts
    return length > 0 && length < 8;
#else
    return false;
#endif
}

// --json, --prefix and --steam-app hold for the whole line, wherever they stand (up to a
// "--"): they are taken out here, the last --prefix (or --steam-app) winning, and the parser
// sees the rest. Returns a usage problem, or an empty string.
std::string TakeLineOptions(std::vector<std::string>& args, Request& request) {
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            rest.insert(rest.end(), args.begin() + i, args.end());
            break;
        }
        if (arg == "--json") {
            request.json = true;
        } else if (arg == "--prefix" || arg.compare(0, 9, "--prefix=") == 0) {
            // An option where the folder should be means the folder was left out (a folder
            // whose name starts with "-" is --prefix=-name or ./-name).
            if (arg == "--prefix" &&
                (i + 1 == args.size() || args[i + 1].compare(0, 1, "-") == 0)) {
                request.json = request.json || std::find(args.begin() + i, args.end(),
                                                         std::string("--json")) != args.end();
                return "--prefix needs a folder: --prefix DIR";
            }
            request.prefix = arg == "--prefix" ? args[++i] : arg.substr(9);
            request.prefixGiven = true;
        } else if (arg == "--steam-app" || arg.compare(0, 12, "--steam-app=") == 0) {
            if (arg == "--steam-app" &&
                (i + 1 == args.size() || args[i + 1].compare(0, 1, "-") == 0)) {
                request.json = request.json || std::find(args.begin() + i, args.end(),
                                                         std::string("--json")) != args.end();
                return "--steam-app needs a Steam app id: --steam-app ID";
            }
            request.steamApp = arg == "--steam-app" ? args[++i] : arg.substr(12);
            request.steamAppGiven = true;
        } else {
            rest.push_back(arg);
        }
    }
    if (request.prefixGiven && request.prefix.empty())
        return "--prefix needs a folder, not an empty name";
    args = rest;
    return std::string();
}

// The options TakeLineOptions handles, for the help. On Windows drive C: is the system's:
// --prefix is not offered there.
void DescribeLineOptions(CLI::App& app) {
    if (kWindows) return;
    app.add_option("--prefix",
                   "The Wine prefix to work on, as WINEPREFIX names one (default: $WINEPREFIX, "
                   "else ~/.wine); drive C: is its drive_c folder")
        ->option_text("DIR");
    app.add_option("--steam-app",
                   "The Wine prefix Steam made for this game (its app id), in any library folder")
        ->option_text("ID");
}

void DescribeCommands(CLI::App& app, Request& request) {
    DescribeLineOptions(app);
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
        // Finding Wine prefixes is the host's: Linux only.
        {"list", "List the Wine prefixes found in the usual places (Wine, winetricks, Lutris, "
                 "Bottles, PlayOnLinux, Steam)"},
    };
    for (const Command& command : kCommands) {
        const bool list = std::string(command.name) == "list";
        if (kWindows && list) continue;
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        DescribeLineOptions(*sub);
        sub->add_flag("--json", "Print one JSON object instead of lines (also on failure)");
        if (std::string(command.name) != "status")
            sub->add_flag("--wait", request.wait,
                          "When another repair or restore is running on the folder, wait for "
                          "it to end instead of failing");
        sub->callback([&request, name = command.name] { request.command = name; });
        if (!kWindows && std::string(command.name) == "status")
            sub->add_flag("--all", request.all,
                          "Every prefix that 'list' finds, a line each (exit code: the worst)");
    }
    app.require_subcommand(0, 1);
    if (kWindows) {
        app.footer(
            "Sonvira.exe without a command opens its window; in cmd or PowerShell, Sonvira "
            "(Sonvira.com) runs a command and waits for it. The commands work on the decoder "
            "folder of drive C:. Exit codes: 0 done (status: complete), 1 failed, 2 usage "
            "error, 3 incomplete, 4 not found.");
    } else {
        app.footer(
            "Without a command Sonvira opens its window. The commands work on drive C: of a "
            "Wine prefix. Exit codes: 0 done (status: complete), 1 failed or no Wine prefix, "
            "2 usage error, 3 incomplete, 4 not found.");
    }
}

// A usage error: one line and a pointer to the help on standard error and, with --json,
// the failure's object on standard output.
int Usage(const std::string& problem, bool json) {
    OpenConsoleStreams();
    SayError(problem);
    WriteErr(std::string("Run '") + ProgramName() + " --help' for the commands.\n");
    if (json) PrintJsonFailure(problem);
    return EndOutput(EXIT_USAGE);
}

// The parser's message, or a plainer one for an option left without its value.
std::string ProblemOf(const CLI::ParseError& error, const CLI::App& app) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        for (const CLI::Option* option : app.get_options()) {
            const std::string name = option->get_name();
            if (!name.empty() && what.compare(0, name.size() + 1, name + ":") == 0)
                return name + " needs a value: " + name + " " + option->get_option_text();
        }
    }
    return what;
}

#ifndef _WIN32
// Puts the prefix of --steam-app's game in the request's place for --prefix. False, with the
// exit code, for a usage error or a game Steam has no prefix for.
bool StartWithSteamApp(Request& request, int* exitCode) {
    if (request.command == "list" || request.all) return true;  // said below
    if (request.prefixGiven) {
        *exitCode = Usage("--prefix and --steam-app both name a prefix; give one", request.json);
        return false;
    }
    if (request.steamApp.empty() ||
        request.steamApp.find_first_not_of("0123456789") != std::string::npos) {
        *exitCode = Usage("--steam-app needs a Steam app id (digits), as in --steam-app 620",
                          request.json);
        return false;
    }
    std::string problem;
    if (!FindSteamAppPrefix(request.steamApp, &request.prefix, &problem)) {
        OpenConsoleStreams();
        ShowPrefixFailure(problem, request.json);
        *exitCode = EndOutput(EXIT_FAILED);
        return false;
    }
    request.prefixGiven = true;
    return true;
}
#endif

bool NamesCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        for (const char* name : kCommandNames)
            if (arg == name) return true;
    return false;
}

}  // namespace

bool HandleCommandLine(HMODULE module, int* exitCode) {
    // On Windows the window program opens its window for any line that asks for no command
    // (as it did before it had commands); the console program reports the mistake instead.
    const bool windowOnMistakes = kWindows && !StartedFromConsoleProgram();

    Request request;
    CLI::App app(kWindows
                     ? "Sonvira keeps the RealMedia decoder folder of a media player on drive C:."
                     : "Sonvira keeps the RealMedia decoder folder of a Windows media player.",
                 ProgramName());
    const std::string version = ProgramVersion(module);
    std::string versionText = "Sonvira " + (version.empty() ? "(unknown)" : version);
    if (ReadPayloadManifest(module).placeholder)
        versionText += " (placeholder build)\n" + std::string(kPlaceholderBuildNote);
    app.set_version_flag("-V,--version", versionText, "Print the version and exit");
    DescribeCommands(app, request);

    std::vector<std::string> args = Arguments();
    if (kWindows) std::replace(args.begin(), args.end(), std::string("/?"), std::string("--help"));
    const bool namesCommand = NamesCommand(args);
    const std::string problem = TakeLineOptions(args, request);
    if (!problem.empty()) {
        if (windowOnMistakes && !namesCommand) return true;
        *exitCode = Usage(problem, request.json);
        return false;
    }

    std::reverse(args.begin(), args.end());  // the parser takes them last first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        OpenConsoleStreams();
        std::string help = app.help();
        if (help.empty() || help.back() != '\n') help += '\n';
        WriteOut(help);
        *exitCode = EndOutput(EXIT_DONE);
        return false;
    } catch (const CLI::CallForVersion& shown) {
        OpenConsoleStreams();
        WriteOut(std::string(shown.what()) + "\n");
        *exitCode = EndOutput(EXIT_DONE);
        return false;
    } catch (const CLI::ParseError& error) {
        if (windowOnMistakes && !namesCommand) return true;
        *exitCode = Usage(ProblemOf(error, app), request.json);
        return false;
    }
    // The subcommand's own help, when asked for after it, comes through its callback.
    if (request.command.empty()) {
        if (windowOnMistakes) return true;
        if (request.json) {
            *exitCode = Usage("--json goes with a command: status, repair or restore", true);
            return false;
        }
    }

    const bool everyPrefix = request.command == "list" || request.all;
    if (request.steamAppGiven) {
#ifdef _WIN32
        *exitCode = Usage(
            "--steam-app names a Wine prefix; on Windows Sonvira works on drive C:", request.json);
        return false;
#else
        if (!StartWithSteamApp(request, exitCode)) return false;
#endif
    }
    if (everyPrefix && (request.prefixGiven || request.steamAppGiven)) {
        *exitCode = Usage(request.command + (request.all ? " --all" : "") +
                              " looks at every prefix; --prefix and --steam-app name one",
                          request.json);
        return false;
    }
    if (request.prefixGiven) {
#ifdef _WIN32
        *exitCode = Usage("--prefix names a Wine prefix; on Windows Sonvira works on drive C:",
                          request.json);
        return false;
#else
        if (!UseWinePrefix(Utf8ToWide(request.prefix))) {
            *exitCode = Usage("--prefix needs a folder", request.json);
            return false;
        }
#endif
    }
    if (request.command.empty()) return true;

    OpenConsoleStreams();
#ifdef SIGPIPE
    // A reader that goes away must not end a repair half-way: the run goes on, and the
    // failed write ends the command with 1 and a line on standard error instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifndef _WIN32
    if (everyPrefix) {
        *exitCode = EndOutput(request.all ? StatusOfAllPrefixes(request.json)
                                          : ListPrefixes(request.json));
        return false;
    }
#endif
    *exitCode = EndOutput(RunCommand(module, request.command, request.json, request.wait));
    return false;
}

void ReportNoWindow() {
    OpenConsoleStreams();
#ifdef _WIN32
    SayError(
        "the window could not be opened; 'Sonvira status', 'repair' and 'restore' work "
        "without it (see 'Sonvira --help')");
#else
    SayError(
        "the window needs a graphical display (DISPLAY or WAYLAND_DISPLAY), and none could "
        "be opened; without one use 'sonvira status', 'repair' or 'restore' (see "
        "'sonvira --help')");
#endif
}
