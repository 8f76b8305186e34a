// DOS paths from a command file or a dialog, translated inside a temporary
// C: drive: whatever the text, a path that is not the host's own stays on
// the drive, free of . and .. names.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/mount_table.h"

using namespace platform::dos;
namespace fs = std::filesystem;

namespace {

fs::path scratch;

void remove_scratch() {
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

std::string make_drive() {
    std::string tmpl = (fs::temp_directory_path() / "fuzz_dos_path.XXXXXX").string();
    fs::path root = scratch = mkdtemp(tmpl.data());
    std::atexit(remove_scratch);
    for (const char* dir : {"ORVMON/Help", "Dist/Disk1", "mixed/Case"}) fs::create_directories(root / "c" / dir);
    std::ofstream(root / "c" / "install.ins") << "x";
    std::ofstream(root / "c" / "Dist/Disk1/readme.TXT") << "x";
    std::ofstream(root / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    configure_drive_map({.map_file = (root / "drives").string(),
                         .mountinfo = (root / "mountinfo").string(),
                         .home = (root / "c").string()});
    fs::current_path(root / "c" / "ORVMON");
    return (root / "c").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string drive = make_drive();
    std::string dos(reinterpret_cast<const char*>(data), size);
    auto host = host_path(dos);
    if (!dos.empty() && dos[0] == '/' && dos.find('\0') == std::string::npos) {
        if (host != dos) std::abort();
        return 0;
    }
    if (!host) return 0;
    if (!path_within(*host, drive)) std::abort();
    for (const fs::path& name : fs::path(host->substr(drive.size())))
        if (name == "." || name == "..") std::abort();
    return 0;
}
