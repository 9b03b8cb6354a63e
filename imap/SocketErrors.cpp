/*
 * Translates between three views of a socket failure: SocketErrorCode turns Qt's error into a
 * Winsock number, and SocketErrorText turns such a number into a message for the user. A refused
 * connection, for example, becomes 10061 and then "Connection refused". Neither function keeps any
 * state, and both accept values they do not know.
 */
#include "imap/SocketErrors.h"

#include <QCoreApplication>

#include <array>
#include <utility>

QString SocketErrorText(int code) {
    using namespace WinsockCode;
    // The English texts are also the keys of their translations, so changing even one letter loses
    // the translation until the catalogues follow. QT_TRANSLATE_NOOP only marks them for
    // extraction; the lookup happens at each call, under the same "SocketErrors" context. The size
    // must match the number of rows: with fewer rows the rest would be {0, nullptr}, and code 0
    // would find a null text.
    static constexpr std::array<std::pair<int, const char*>, 20> texts{{
        {Fault, QT_TRANSLATE_NOOP("SocketErrors", "nSockAddrLen is incorrect")},
        {InvalidArgument, QT_TRANSLATE_NOOP("SocketErrors", "Socket not bound")},
        {TooManyFiles, QT_TRANSLATE_NOOP("SocketErrors", "No more file descriptors available")},
        {WouldBlock, QT_TRANSLATE_NOOP("SocketErrors", "Would block")},
        {InProgress, QT_TRANSLATE_NOOP("SocketErrors", "Blocking Operation in progress")},
        {NotSocket, QT_TRANSLATE_NOOP("SocketErrors", "Not a socket")},
        {DestinationRequired, QT_TRANSLATE_NOOP("SocketErrors", "Destination address required")},
        {WrongProtocolType, QT_TRANSLATE_NOOP("SocketErrors", "Port type wrong")},
        {ProtocolNotSupported, QT_TRANSLATE_NOOP("SocketErrors", "Port not supported")},
        {SocketTypeNotSupported, QT_TRANSLATE_NOOP("SocketErrors", "Socket type not supported")},
        {AddressFamilyNotSupported,
         QT_TRANSLATE_NOOP("SocketErrors", "Address Family Not Sopported")},
        {AddressInUse, QT_TRANSLATE_NOOP("SocketErrors", "Address in use")},
        {AddressNotAvailable, QT_TRANSLATE_NOOP("SocketErrors", "No addresses available")},
        {NetworkDown, QT_TRANSLATE_NOOP("SocketErrors", "Network Failure")},
        {NetworkUnreachable, QT_TRANSLATE_NOOP("SocketErrors", "Network unreachable")},
        {NoBufferSpace, QT_TRANSLATE_NOOP("SocketErrors", "No buffer space available")},
        {AlreadyConnected, QT_TRANSLATE_NOOP("SocketErrors", "Socket already connected")},
        {TimedOut, QT_TRANSLATE_NOOP("SocketErrors", "Timeout")},
        {ConnectionRefused, QT_TRANSLATE_NOOP("SocketErrors", "Connection refused")},
        {NotInitialised, QT_TRANSLATE_NOOP("SocketErrors", "AfxSocketInit function not called")},
    }};
    for (const auto& [known, text] : texts) {
        if (known == code)
            return QCoreApplication::translate("SocketErrors", text);
    }
    return QCoreApplication::translate("SocketErrors", "Unknown Error");
}

int SocketErrorCode(QAbstractSocket::SocketError error) {
    using namespace WinsockCode;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ConnectionRefused;
    // This code has no row in the table above, nor have HostNotFound, MessageTooLong and
    // AccessDenied, so SocketErrorText answers "Unknown Error" for them.
    case QAbstractSocket::RemoteHostClosedError:
        return ConnectionReset;
    case QAbstractSocket::HostNotFoundError:
        return HostNotFound;
    case QAbstractSocket::SocketResourceError:
        return NoBufferSpace;
    // Only this kind of timeout becomes 10060; one that Qt reports as NetworkError comes out as
    // 10051.
    case QAbstractSocket::SocketTimeoutError:
        return TimedOut;
    case QAbstractSocket::DatagramTooLargeError:
        return MessageTooLong;
    case QAbstractSocket::SocketAccessError:
        return AccessDenied;
    // Qt reports an unreachable host or network, and a connect that timed out, so.
    case QAbstractSocket::NetworkError:
        return NetworkUnreachable;
    case QAbstractSocket::AddressInUseError:
        return AddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return AddressNotAvailable;
    // Qt reports an address family the system lacks (IPv6 on an IPv4-only host) so.
    case QAbstractSocket::UnsupportedSocketOperationError:
        return AddressFamilyNotSupported;
    case QAbstractSocket::UnfinishedSocketOperationError:
        return InProgress;
    case QAbstractSocket::OperationError:
        return InvalidArgument;
    case QAbstractSocket::TemporaryError:
        return WouldBlock;
    default:
        // Reached by proxy and TLS errors, among others. No row has the code 0, so its text is
        // "Unknown Error".
        return 0;
    }
}
