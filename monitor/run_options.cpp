/*
 * Turns the arguments into a CommandLine and starts the run it asks for. ReadCommandLine goes over
 * the arguments twice, first for the run and then for its options, checking each against one
 * table. RunCommandLine reports an error before it looks at the run, and otherwise passes the line
 * to RunCheck or RunList, or returns -1 for the window.
 */
#include "run_options.h"

#include <cstdio>
#include <string_view>

#include "command_runs.h"

namespace {

// flag null: the option names a folder, as --textfile DIR or --textfile=DIR.
struct Option {
    std::string_view name;
    CommandRun run;
    // Points to the bool in CommandLine that the option sets, so a new plain switch needs just a
    // table row.
    bool CommandLine::*flag;
};
constexpr Option options[] = {
    {"--quiet", CommandRun::check, &CommandLine::quiet},
    {"--notify", CommandRun::check, &CommandLine::notify},
    {"--textfile", CommandRun::check, nullptr},
    {"--bytes", CommandRun::list, &CommandLine::bytes},
    {"--json", CommandRun::list, &CommandLine::json},
};

const Option* FindOption(std::string_view arg) {
    // Without '=' find gives npos and the whole argument is the name; "--textfile=DIR" is looked
    // up as "--textfile".
    std::string_view name = arg.substr(0, arg.find('='));
    for (const Option& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

CommandLine Refused(CommandLine line, std::string error) {
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    // The run is settled first, so "--json --list" reads the same as "--list --json". Repeating
    // the same run is accepted.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg != "--check" && arg != "--list") continue;
        CommandRun run = arg == "--check" ? CommandRun::check : CommandRun::list;
        if (line.run != CommandRun::window && line.run != run) return Refused(line, "--check and --list go apart");
        line.run = run;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--check" || arg == "--list") continue;
        const Option* o = FindOption(arg);
        // The window ignores what it does not know, as it always did.
        if (!o && line.run == CommandRun::window) continue;
        // A switch takes no value: "--quiet=1" has 9 characters against the name's 7 and is
        // refused.
        if (!o || (o->flag && arg.size() != o->name.size()))
            return Refused(line, "unknown option " + std::string(arg));
        // An option of a run that was not asked for would otherwise open
        // the window where a script waits for an answer.
        if (o->run != line.run)
            return Refused(line, std::string(o->name) + " goes with " +
                                     (o->run == CommandRun::check ? "--check" : "--list"));
        if (o->flag) {
            line.*(o->flag) = true;
            continue;
        }
        std::string_view folder;
        // The + 1 skips the '='. "--textfile=" leaves the folder empty and is refused below,
        // without taking the next argument instead.
        if (arg.size() > o->name.size()) folder = arg.substr(o->name.size() + 1);
        else if (i + 1 < argc) folder = argv[++i];
        if (folder.empty()) return Refused(line, std::string(o->name) + " needs a folder");
        line.textfile = folder;
    }
    return line;
}

int RunCommandLine(int argc, char** argv, const char* programPath) {
    CommandLine line = ReadCommandLine(argc, argv);
    // Must come before the run is looked at, since a refused line keeps the run already found.
    if (!line.error.empty()) {
        std::fprintf(stderr, "orvmon: %s (see orvmon --help)\n", line.error.c_str());
        return checkFailed;
    }
    if (line.run == CommandRun::check) return RunCheck(line, programPath);
    if (line.run == CommandRun::list) return RunList(line, programPath);
    return -1;
}
