// Program object lines come from INSTALL.INS, their setup strings with them,
// and the installation path from the user. Each input is the text after the
// "@", then a NUL and the installation path: split into the object's fields,
// then made into a Desktop Entry in a temporary home. Whatever the text, the
// path adds no key to a setup string, an entry may only land in the menu or
// desktop folder, its file is UTF-8 text with no control byte but its line
// ends, and its Exec arguments read back, by the Desktop Entry rules, as the
// ones given.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pmwp.h"
#include "program_object.h"
#include "wp/desktop_entry.h"
#include "wp/setup_string.h"

namespace fs = std::filesystem;
using namespace platform::wp;

namespace {

struct Home {
    fs::path root = fs::temp_directory_path() / ("fuzz_program_object." + std::to_string(getpid()));
    Home() {
        fs::create_directories(root / "home/Desktop");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Every file under the home is an entry in one of the two folders.
    void CheckAndEmpty() {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
            if (e.is_directory()) continue;
            fs::path dir = e.path().parent_path();
            if (dir != root / "home/Desktop" && dir != root / "home/.local/share/applications") __builtin_trap();
            if (e.path().extension() != ".desktop") __builtin_trap();
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (!writable_value(text.str()) || text.str().find_first_of("\t\r") != std::string::npos) __builtin_trap();
            fs::remove(e.path(), ec);
        }
    }
};

// The arguments of an Exec value as a launcher reads them: the string
// escapes first, then quoting, then %% as %.
std::vector<std::string> ReadExec(const std::string& value) {
    std::string s;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            s += value[i];
            continue;
        }
        char c = value[++i];
        s += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
    }
    std::vector<std::string> args;
    std::string arg;
    bool in_arg = false, quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            if (c == '\\' && i + 1 < s.size()) arg += s[++i];
            else if (c == '"') quoted = false;
            else arg += c;
        } else if (c == '"') {
            quoted = in_arg = true;
        } else if (c == ' ') {
            if (in_arg) args.push_back(arg);
            arg.clear();
            in_arg = false;
        } else {
            arg += c;
            in_arg = true;
        }
    }
    if (in_arg) args.push_back(arg);
    for (std::string& a : args)
        for (size_t at = 0; (at = a.find("%%", at)) != std::string::npos; ++at) a.erase(at, 1);
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Home home;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string text = input.substr(0, nul);
    std::string path = nul == std::string::npos ? "C:\\ORVMON" : input.substr(nul + 1);
    path = path.substr(0, path.find('\0'));

    std::string probe = SplitProgramObjectLine("C+T+L+KEY=$;", path.c_str()).setup;
    if (parse_setup_string(probe) != std::map<std::string, std::string>{{"KEY", path}}) __builtin_trap();

    ProgramObjectLine line = SplitProgramObjectLine(text.c_str(), path.c_str());

    std::map<std::string, std::string> keys = parse_setup_string(line.setup);
    if (auto id = keys.find("OBJECTID"); id != keys.end())
        if (auto file = entry_file_for_id(id->second))
            if (file->find('/') != std::string::npos || file->find("..") != std::string::npos) __builtin_trap();
    if (auto file = entry_file_for_title(line.title))
        if (file->find('/') != std::string::npos || file->find("..") != std::string::npos) __builtin_trap();

    std::vector<std::string> args = split_parameters(keys["PARAMETERS"]);
    args.insert(args.begin(), line.title);
    std::string exec;
    for (const std::string& a : args) exec += (exec.empty() ? "" : " ") + quote_exec_argument(a);
    if (ReadExec(escape_value(exec)) != args) __builtin_trap();

    WinCreateObject(line.objectClass.c_str(), line.title.c_str(), line.setup.c_str(), line.location.c_str(),
                    CO_REPLACEIFEXISTS);
    home.CheckAndEmpty();
    return 0;
}
