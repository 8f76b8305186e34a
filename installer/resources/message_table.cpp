#include "message_table.h"

#include <cstring>

#include "pmgpi.h"

namespace {

struct Message {
    ULONG id;
    const char* text;
};

// 1009 was never given a text; nothing asks for it.
constexpr Message messages[] = {
    {1001, "Invalid path specification"},
    {1002, "INSTALL Installation utility V1.0"},
    {1003, "Install progress information"},
    {1004, "Bad or missing INSTALL.INS file"},
    {1005, "Can't create destination directory"},
    {1006, "Reading command file %s"},
    {1007, "Creating %s"},
    {1008, "Source: %s"},
    {1010, "Copying %s to %s"},
    {1011, "Installation canceled"},
    {1012, "Installation complete!"},
    {1013, "Error copying file."},
    {1014, "Creating program object %s"},
    {1015, "Installation canceled by operator!"},
    {1016, "Unable to start copy thread"},
    // Ours: the command file named something outside the installation.
    {1017, "Name leads outside the installation: %s"},
};

}  // namespace

void RegisterInstallerMessages() {
    for (const Message& m : messages)
        PlatformRegisterResource(RT_MESSAGE, m.id, m.text, static_cast<ULONG>(std::strlen(m.text)));
}
