/*
 * Turns mail text in a named charset into a QString, and tells in advance whether a name can be
 * handled. IsKnown and Decode go through the same two lookups in the same order: the Unicode names
 * first, which Qt decodes, then the table of code pages, which Windows decodes. A name that
 * IsKnown accepts therefore has a decoder in Decode, though the conversion itself may still fail.
 * An empty optional stands for an unknown charset or a failed conversion, while empty input in a
 * known charset gives an empty string.
 */
#include "imap/Charsets.h"

#include <QByteArray>
#include <QStringDecoder>
#include <iterator>

#include <windows.h>

// Qt on Windows is built without ICU: it decodes the Unicode forms itself, and every other
// charset goes to the system's code page of that name.

namespace {

// One row of the table. Several names may share a code page: "latin1" and "cp819" both lead to
// 28591.
struct CodePageName {
    const char* name;
    UINT codePage;
};

// The charset names mail carries (IANA's names and the aliases in use) and the code pages that
// decode them.
constexpr CodePageName CodePages[] = {
    {"us-ascii", 20127},
    {"ascii", 20127},
    {"ansi_x3.4-1968", 20127},
    {"iso646-us", 20127},
    {"us", 20127},
    {"csascii", 20127},
    {"iso-8859-1", 28591},
    {"iso_8859-1", 28591},
    {"latin1", 28591},
    {"l1", 28591},
    {"cp819", 28591},
    {"csisolatin1", 28591},
    {"iso-8859-2", 28592},
    {"iso_8859-2", 28592},
    {"latin2", 28592},
    {"l2", 28592},
    {"csisolatin2", 28592},
    {"iso-8859-3", 28593},
    {"latin3", 28593},
    {"iso-8859-4", 28594},
    {"latin4", 28594},
    {"iso-8859-5", 28595},
    {"iso_8859-5", 28595},
    {"cyrillic", 28595},
    {"iso-8859-6", 28596},
    {"arabic", 28596},
    {"iso-8859-7", 28597},
    {"greek", 28597},
    {"iso-8859-8", 28598},
    {"hebrew", 28598},
    {"iso-8859-8-i", 38598},
    {"iso-8859-9", 28599},
    {"latin5", 28599},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"iso_8859-15", 28605},
    {"latin-9", 28605},
    {"latin9", 28605},
    {"windows-874", 874},
    {"tis-620", 874},
    {"cp874", 874},
    {"windows-1250", 1250},
    {"cp1250", 1250},
    {"windows-1251", 1251},
    {"cp1251", 1251},
    {"windows-1252", 1252},
    {"cp1252", 1252},
    {"windows-1253", 1253},
    {"cp1253", 1253},
    {"windows-1254", 1254},
    {"cp1254", 1254},
    {"windows-1255", 1255},
    {"cp1255", 1255},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"windows-1257", 1257},
    {"cp1257", 1257},
    {"windows-1258", 1258},
    {"cp1258", 1258},
    {"koi8-r", 20866},
    {"cskoi8r", 20866},
    {"koi8-u", 21866},
    {"ibm866", 866},
    {"cp866", 866},
    {"ibm850", 850},
    {"cp850", 850},
    {"ibm437", 437},
    {"cp437", 437},
    {"shift_jis", 932},
    {"shift-jis", 932},
    {"sjis", 932},
    {"x-sjis", 932},
    {"ms_kanji", 932},
    {"csshiftjis", 932},
    {"windows-31j", 932},
    {"cp932", 932},
    {"euc-jp", 20932},
    {"x-euc-jp", 20932},
    {"iso-2022-jp", 50220},
    {"csiso2022jp", 50220},
    {"gb2312", 936},
    {"csgb2312", 936},
    {"euc-cn", 936},
    {"x-euc-cn", 936},
    {"gbk", 936},
    {"cp936", 936},
    {"windows-936", 936},
    {"gb18030", 54936},
    {"hz-gb-2312", 52936},
    {"big5", 950},
    {"csbig5", 950},
    {"cn-big5", 950},
    {"x-x-big5", 950},
    {"euc-kr", 949},
    {"cseuckr", 949},
    {"ks_c_5601-1987", 949},
    {"korean", 949},
    {"cp949", 949},
    {"iso-2022-kr", 50225},
    {"utf-7", 65000},
    {"macintosh", 10000},
    {"mac", 10000},
    {"x-mac-cyrillic", 10007},
};

// These names are tested before the table. "utf-7" is not among them, so it goes to the system as
// code page 65000.
constexpr const char* UnicodeNames[] = {"utf-8",    "utf8",   "utf-16",   "utf-16le",
                                        "utf-16be", "utf-32", "utf-32le", "utf-32be"};

bool IsUnicode(QByteArrayView charset) {
    return std::any_of(std::begin(UnicodeNames), std::end(UnicodeNames), [&](const char* name) {
        return charset.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// The code page of the charset where the system has it.
std::optional<UINT> CodePageOf(QByteArrayView charset) {
    // Case is ignored: "KOI8-R" finds the row "koi8-r" and gives 20866.
    const auto entry =
        std::find_if(std::begin(CodePages), std::end(CodePages), [&](const CodePageName& known) {
            return charset.compare(known.name, Qt::CaseInsensitive) == 0;
        });
    // A row alone is not enough: a code page that is not installed counts as an unknown charset
    // here, so IsKnown refuses it too.
    if (entry == std::end(CodePages) || !IsValidCodePage(entry->codePage))
        return std::nullopt;
    return entry->codePage;
}

std::optional<QString> FromCodePage(UINT codePage, QByteArrayView bytes) {
    // MultiByteToWideChar fails on a length of zero, which would make an empty text look like an
    // error.
    if (bytes.isEmpty())
        return QString();
    // Without flags: several code pages (ISO-2022, GB18030, UTF-7) take no others.
    const int length = int(bytes.size());
    // The first call only measures, in UTF-16 units: the two Shift_JIS bytes 82 A0 need one. As
    // the length is given explicitly, no terminator is expected or counted.
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    QString text(needed, Qt::Uninitialized);
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(), length,
                                            reinterpret_cast<wchar_t*>(text.data()), needed);
    if (written <= 0)
        return std::nullopt;
    text.truncate(written);
    return text;
}

} // namespace

namespace Charsets {

bool IsKnown(QByteArrayView charset) {
    return IsUnicode(charset) || CodePageOf(charset).has_value();
}

std::optional<QString> Decode(QByteArrayView charset, QByteArrayView bytes) {
    if (IsUnicode(charset))
        return QStringDecoder(charset.toByteArray().constData()).decode(bytes);
    const std::optional<UINT> codePage = CodePageOf(charset);
    return codePage ? FromCodePage(*codePage, bytes) : std::nullopt;
}

} // namespace Charsets
