#pragma once

#include <QtGlobal>

#include <chrono>

// How long a session waits for each step, and how much a server may send in one response.
// A session reads the time limits when a step starts and the cap when it connects, so a test
// can change them with Set.
struct ImapLimits {
    std::chrono::milliseconds connect{30'000};      // name lookup and TCP connection
    std::chrono::milliseconds tlsHandshake{30'000}; // implicit TLS or STARTTLS
    std::chrono::milliseconds greeting{30'000};     // the server's first line
    std::chrono::milliseconds reply{60'000};        // a command's whole reply
    qsizetype maxLineLength = 32 * 1024 * 1024;     // one response, literals included
    qsizetype maxReplyLength = 32 * 1024 * 1024;    // what one reply or one IDLE wait keeps
    // Literals are read only for the header fields of new mail: a longer one is read and
    // dropped, never kept. The header fields kept from one check stop at maxHeaderBytes.
    qsizetype maxLiteralKept = 8 * 1024;
    qsizetype maxHeaderBytes = 32 * 1024;

    // Message sequence numbers above this are taken for garbage, not grown into a set.
    static constexpr unsigned maxMessageNumber = 1u << 24;

    static const ImapLimits& Current();
    static void Set(const ImapLimits& limits);
    static void Reset() { Set(ImapLimits{}); }
};
