/*
 * Translates Qt socket errors into Winsock codes, and Winsock codes into display texts. The two
 * steps chain: ConnectionRefusedError becomes 10061, which becomes "Connection refused". They do
 * not cover the same codes: AccessDenied, MessageTooLong, ConnectionReset and HostNotFound can
 * come out of the first step but have no text, so they read "Unknown Error".
 */
#include "imap/SocketErrors.h"

#include <array>
#include <utility>

QString SocketErrorText(int code) {
    using namespace WinsockCode;
    // The array size must match the number of entries. Missing entries would be filled with code 0
    // and a null text, and the 0 that SocketErrorCode returns for errors it cannot place would
    // then match one of them instead of falling through to "Unknown Error".
    static constexpr std::array<std::pair<int, const char*>, 20> texts{{
        {Fault, "nSockAddrLen is incorrect"},
        {InvalidArgument, "Socket not bound"},
        {TooManyFiles, "No more file descriptors available"},
        {WouldBlock, "Would block"},
        {InProgress, "Blocking Operation in progress"},
        {NotSocket, "Not a socket"},
        {DestinationRequired, "Destination address required"},
        {WrongProtocolType, "Port type wrong"},
        {ProtocolNotSupported, "Port not supported"},
        {SocketTypeNotSupported, "Socket type not supported"},
        {AddressFamilyNotSupported, "Address Family Not Sopported"},
        {AddressInUse, "Address in use"},
        {AddressNotAvailable, "No addresses available"},
        {NetworkDown, "Network Failure"},
        {NetworkUnreachable, "Network unreachable"},
        {NoBufferSpace, "No buffer space available"},
        {AlreadyConnected, "Socket already connected"},
        {TimedOut, "Timeout"},
        {ConnectionRefused, "Connection refused"},
        {NotInitialised, "AfxSocketInit function not called"},
    }};
    // A linear scan, so the entries need no particular order.
    for (const auto& [known, text] : texts) {
        if (known == code)
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Unknown Error");
}

int SocketErrorCode(QAbstractSocket::SocketError error) {
    using namespace WinsockCode;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
        return ConnectionReset;
    case QAbstractSocket::HostNotFoundError:
        return HostNotFound;
    case QAbstractSocket::SocketResourceError:
        return NoBufferSpace;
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
    // Errors not listed, such as those of proxies and TLS handshakes, end here; 0 is no key of the
    // text table.
    default:
        return 0;
    }
}
