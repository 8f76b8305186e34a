/*
 * Pairs message numbers with their texts in one constant array and registers it as a whole, so
 * that FormatStatusMessage can load a text by its number.
 */
#include "message_table.h"

#include "installer_resources.h"
#include "pmres.h"

namespace {

// Each %s needs an argument from the code that formats the message, in the same order: MSG_COPYING
// takes two, MSG_CREATINGOBJECT only the title.
constexpr MESSAGETEMPLATE messages[] = {
    {MSG_INVALIDPATH, "Invalid path specification"},
    {MSG_TITLE, "INSTALL Installation utility V1.0"},
    {MSG_PROGRESSTITLE, "Install progress information"},
    {MSG_BADCOMMANDFILE, "Bad or missing INSTALL.INS file"},
    {MSG_NODESTINATION, "Can't create destination directory"},
    {MSG_READINGCOMMANDFILE, "Reading command file %s"},
    {MSG_CREATING, "Creating %s"},
    {MSG_SOURCE, "Source: %s"},
    {MSG_COPYING, "Copying %s to %s"},
    {MSG_CANCELED, "Installation canceled"},
    {MSG_COMPLETE, "Installation complete!"},
    {MSG_COPYFAILED, "Error copying file."},
    {MSG_CREATINGOBJECT, "Creating program object %s"},
    {MSG_CANCELEDBYOPERATOR, "Installation canceled by operator!"},
    {MSG_NOCOPYTHREAD, "Unable to start copy thread"},
    {MSG_NAMEOUTSIDE, "Name leads outside the installation: %s"},
};

}  // namespace

void RegisterInstallerMessages() { PlatformRegisterMessages(messages); }
