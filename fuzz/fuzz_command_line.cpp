// The command line: arguments cut from the input at NUL bytes. Whatever they are, the
// configuration name holds no line end or double quote, and is "Default" unless one was given.
#include "app/CommandLineInfo.h"
#include "fuzz/FuzzCheck.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList arguments;
    const QByteArrayView bytes(data, qsizetype(size));
    qsizetype from = 0;
    while (from <= bytes.size()) {
        qsizetype end = bytes.indexOf('\0', from);
        if (end < 0)
            end = bytes.size();
        arguments.append(QString::fromUtf8(bytes.sliced(from, end - from)));
        from = end + 1;
    }
    CNotifierCommandLineInfo info;
    ParseCommandLine(info, arguments);
    for (QChar c : info.m_strConfigName)
        FUZZ_CHECK(c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('"'));
    if (!info.m_bConfigGiven)
        FUZZ_CHECK(info.m_strConfigName == QLatin1String("Default"));
    return 0;
}
