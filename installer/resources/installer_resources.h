// The installer's resources: dialog 100, bitmap 400 and the message table.
#pragma once

#define DLG_INSTALLPATH 100
#define DID_INSTALLPATH 101       // the entry field
#define DID_INSTALLPATHLABEL 102
#define ID_PRODUCTBITMAP 400

// Registers them as the program's own (module 0); start-up calls it before
// anything loads one.
void RegisterInstallerResources();
