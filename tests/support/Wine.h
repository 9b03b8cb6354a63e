#pragma once

// Whether a Windows test runs under Wine, whose own parts differ from Windows in a few
// places the tests name.
bool RunningUnderWine();

// Why a test that needs a TLS server of its own is skipped there: Schannel loads no
// certificate chain from the test's EC key, and with an RSA key the handshake never starts.
inline constexpr const char* NoTlsServerUnderWine =
    "Wine's Schannel cannot be the server end of TLS";
