// The exports of the webagent library, loaded by name: the package HTTP server and the update
// information. Every export returns an int; none throws.
#pragma once

#include "base/library_export.h"

#define QUIVAN_WEBAGENT_API extern "C" QUIVAN_EXPORT
#define QUIVAN_WEBAGENT_CALL QUIVAN_CDECL

// Binds the package server on the first free port from 8451 up and writes it to *port (0 when
// the socket library cannot be started). Always 1.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL InitHttpSvr(unsigned short* port);
// As InitHttpSvr, trying the ports from first_port up (from 8451 when first_port is 0).
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL InitHttpSvrFrom(unsigned short first_port,
                                                             unsigned short* port);
// Starts accepting. Always 1.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL StartHttpSvr();
// Closes every socket, waits for every thread and drops the server. Always 1.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL ShutdownHttpSvr();

// Downloads and decrypts the update information: 1 when downloaded and decrypted, else 0.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL DownloadUPDIN();
// 1 and the value copied to buffer (no terminating zero), or 0.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL GetLatestServerVersion(char* buffer, int length);
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL GetDownloadURL(char* buffer, int length);
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL GetCornerAdsURL(char* buffer, int length);
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL GetCheckinURL(char* buffer, int length);
// The number in the "showads" value, 0 when there is none.
QUIVAN_WEBAGENT_API int QUIVAN_WEBAGENT_CALL IsAdsNeedToShow();
