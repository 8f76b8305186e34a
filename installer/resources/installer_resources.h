// The installer's resources: dialog 100, bitmap 400 and the message table.
#pragma once

#define DLG_INSTALLPATH 100
#define DID_INSTALLPATH 101       // the entry field
#define DID_INSTALLPATHLABEL 102
#define ID_PRODUCTBITMAP 400

// The message table. 1009 was never given a text; nothing asks for it.
#define MSG_INVALIDPATH 1001
#define MSG_TITLE 1002            // over the status lines
#define MSG_PROGRESSTITLE 1003    // over the progress bar
#define MSG_BADCOMMANDFILE 1004
#define MSG_NODESTINATION 1005
#define MSG_READINGCOMMANDFILE 1006
#define MSG_CREATING 1007
#define MSG_SOURCE 1008
#define MSG_COPYING 1010
#define MSG_CANCELED 1011         // a disk prompt refused
#define MSG_COMPLETE 1012
#define MSG_COPYFAILED 1013
#define MSG_CREATINGOBJECT 1014
#define MSG_CANCELEDBYOPERATOR 1015
#define MSG_NOCOPYTHREAD 1016
#define MSG_NAMEOUTSIDE 1017      // ours: a name leading out of the installation

// Registers them as the program's own (module 0); start-up calls it before
// anything loads one.
void RegisterInstallerResources();
