#pragma once

#include <QAbstractSocket>
#include <QString>

// Socket errors are reported with the Winsock codes the error texts are keyed by, so that one
// table serves every platform.
namespace WinsockCode {
constexpr int AccessDenied = 10013;
constexpr int Fault = 10014;
constexpr int InvalidArgument = 10022;
constexpr int TooManyFiles = 10024;
constexpr int WouldBlock = 10035;
constexpr int InProgress = 10036;
constexpr int NotSocket = 10038;
constexpr int DestinationRequired = 10039;
constexpr int MessageTooLong = 10040;
constexpr int WrongProtocolType = 10041;
constexpr int ProtocolNotSupported = 10043;
constexpr int SocketTypeNotSupported = 10044;
constexpr int AddressFamilyNotSupported = 10047;
constexpr int AddressInUse = 10048;
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkDown = 10050;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionReset = 10054;
constexpr int NoBufferSpace = 10055;
constexpr int AlreadyConnected = 10056;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int NotInitialised = 10093;
constexpr int HostNotFound = 11001;
} // namespace WinsockCode

// The text the error dialog shows for a code, in the language of the translation installed;
// "Unknown Error" for codes not in the table.
QString SocketErrorText(int code);

// The code that stands for an error of Qt's socket layer (0 when none fits).
int SocketErrorCode(QAbstractSocket::SocketError error);
