// The sender and subject read from header fields as servers hand them out: encoded words in
// several charsets, folding, missing and empty fields, and hostile values.
#include "imap/MailHeaders.h"
#ifdef Q_OS_WIN
#include "tests/support/Wine.h"
#endif

#include <QTest>

namespace {

// Feeds header text to MailHeaders::Summarize and compares the sender and subject that come back.
// The subject and sender rows hold only a field's value, which this helper wraps into a two-field
// block with CRLF line ends and the closing blank line; the rows about finding fields pass their
// header text whole. Qt Test runs a test slot once for each row that its _data partner adds, and
// QFETCH finds the columns by the names declared there. The rows share no state, but two row names
// also decide what is skipped under Wine.
QByteArray Header(const QByteArray& from, const QByteArray& subject) {
    return "From: " + from + "\r\nSubject: " + subject + "\r\n\r\n";
}

#ifdef Q_OS_WIN
// The rows whose code page Wine's converter lacks (50220 and 54936); Windows has them all.
bool WineCannotDecode(const char* row) {
    // Matches the row's name, not the charset in its data, so renaming either row would end its
    // skip. The GB2312 row holds the same encoded bytes as GB18030 but is not listed, so it runs
    // under Wine too.
    return RunningUnderWine() && QList<QByteArrayView>{"ISO-2022-JP", "GB18030"}.contains(row);
}
#endif

} // namespace

class TestMailHeaders : public QObject {
    Q_OBJECT
private slots:
    void subjects_data() {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("Lunch tomorrow?") << "Lunch tomorrow?";
        QTest::newRow("Q, UTF-8") << QByteArray("=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_Bern?=")
                                  << "Grüße aus Bern";
        QTest::newRow("B, UTF-8, lower case") << QByteArray("=?utf-8?b?5pel5pys6Kqe?=") << "日本語";
        QTest::newRow("ISO-8859-1") << QByteArray("=?ISO-8859-1?Q?Caf=E9?=") << "Café";
        QTest::newRow("windows-1252") << QByteArray("=?windows-1252?Q?=80_price?=") << "€ price";
        QTest::newRow("KOI8-R") << QByteArray("=?KOI8-R?B?8NLJ18XU?=") << "Привет";
        // The base64 begins with the bytes 1B 24 42, the escape sequence that switches to Japanese
        // characters. Control characters may therefore go only after the charset is decoded;
        // dropping the ESC earlier would leave plain ASCII letters.
        QTest::newRow("ISO-2022-JP")
            << QByteArray("=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=") << "日本語";
        QTest::newRow("GB18030") << QByteArray("=?GB18030?B?1tDOxA==?=") << "中文";
        QTest::newRow("GB2312") << QByteArray("=?GB2312?B?1tDOxA==?=") << "中文";
        QTest::newRow("ISO-8859-2") << QByteArray("=?ISO-8859-2?Q?=A3=F3d=BC?=") << "Łódź";
        // Byte A4 is the euro sign here but the general currency sign in ISO-8859-1, so falling
        // back to that charset would fail this row.
        QTest::newRow("ISO-8859-15") << QByteArray("=?ISO-8859-15?Q?=A4uro?=") << "€uro";
        QTest::newRow("Shift_JIS") << QByteArray("=?Shift_JIS?B?k/qWew==?=") << "日本";
        QTest::newRow("US-ASCII") << QByteArray("=?US-ASCII?Q?Hello_there?=") << "Hello there";
        QTest::newRow("alias latin2") << QByteArray("=?latin2?Q?=A3=F3d=BC?=") << "Łódź";
        QTest::newRow("alias cp1250") << QByteArray("=?cp1250?B?r/Ozdw==?=") << "Żółw";
        QTest::newRow("alias x-sjis") << QByteArray("=?x-sjis?B?k/qWew==?=") << "日本";
        QTest::newRow("language after the charset")
            << QByteArray("=?UTF-8*en?Q?Hello?=") << "Hello";
        // White space between two encoded words is dropped, even two spaces. The blanks in the
        // result come from the underscores, which stand for spaces in Q encoding.
        QTest::newRow("adjacent words joined")
            << QByteArray("=?UTF-8?Q?Zo?= =?UTF-8?B?w6s=?=  =?ISO-8859-1?Q?_&_Caf=E9?=")
            << "Zoë & Café";
        // The first word holds E2 82 and the second AC, which only together are the euro sign.
        // Neighbouring words of one charset must have their bytes joined before the charset is
        // decoded, or each half would turn into U+FFFD.
        QTest::newRow("character split between two words")
            << QByteArray("=?UTF-8?B?4oI=?= =?UTF-8?B?rA==?=") << "€";
        QTest::newRow("words folded apart are joined")
            << QByteArray("=?UTF-8?Q?Gr=C3=BC?=\r\n =?UTF-8?Q?=C3=9Fe?=") << "Grüße";
        QTest::newRow("text around a word keeps its spaces")
            << QByteArray("Re: =?UTF-8?Q?Caf=C3=A9?= tonight") << "Re: Café tonight";
        QTest::newRow("words without space between")
            << QByteArray("=?UTF-8?Q?a?==?UTF-8?Q?b?=") << "ab";
        // A fold with its indentation counts as one space, whether the next line starts with a tab
        // or with several blanks.
        QTest::newRow("folded plain text")
            << QByteArray("a very\r\n\tlong\r\n   subject") << "a very long subject";
        // The literal is split because a \x escape takes every hex digit that follows: an "e"
        // directly after \x9f would become part of the escape.
        QTest::newRow("raw UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                 "e")
                                   << "Grüße";
        QTest::newRow("empty") << QByteArray("") << "(no subject)";
        // The placeholder depends on what is left after decoding and cleaning, not on whether the
        // raw field was empty.
        QTest::newRow("only white space and controls")
            << QByteArray(" \t\x01 =?UTF-8?Q?=07?=") << "(no subject)";
        QTest::newRow("markup stays text") << QByteArray("<b>Win</b> &amp; <script>x</script>")
                                           << "<b>Win</b> &amp; <script>x</script>";
        // Controls do not all go the same way. 01, 7F and ESC vanish without a gap, while the
        // encoded CR LF and U+0085 (C2 85) are line breaks and leave one space: "d e" and "m f".
        QTest::newRow("control characters go") << QByteArray("a\x01"
                                                             "b\x7f"
                                                             "c =?UTF-8?Q?d=0D=0Ae=1B[31m=C2=85f?=")
                                               << "abc d e[31m f";
        // E2 80 AE is U+202E, which shows the text after it from right to left: the name would be
        // displayed as "invoiceexe.pdf".
        QTest::newRow("text-direction overrides go")
            << QByteArray("=?UTF-8?Q?invoice=E2=80=AEfdp.exe?=") << "invoicefdp.exe";
        QTest::newRow("invalid bytes in the charset replaced")
            << QByteArray("=?UTF-8?Q?a=FFb?=") << "a\uFFFDb";
        // The bytes are D8 00 00 41: a high surrogate without its partner, then "A". Only the
        // surrogate is replaced, and the letter after it survives.
        QTest::newRow("lone surrogate replaced")
            << QByteArray("=?UTF-16BE?B?2AAAQQ==?=") << "\uFFFDA";
        QTest::newRow("invalid raw bytes replaced") << QByteArray("caf\xe9") << "caf\uFFFD";
        // "#" is not a base64 character, so the whole word stays undecoded. Bytes that decode but
        // are invalid in their charset become U+FFFD instead, as in the rows above.
        QTest::newRow("broken base64 shown as it stands")
            << QByteArray("=?UTF-8?B?w6#s?=") << "=?UTF-8?B?w6#s?=";
        QTest::newRow("unknown charset shown as it stands")
            << QByteArray("=?x-no-such-charset?Q?abc?=") << "=?x-no-such-charset?Q?abc?=";
        QTest::newRow("unknown encoding shown as it stands")
            << QByteArray("=?UTF-8?X?abc?=") << "=?UTF-8?X?abc?=";
        QTest::newRow("unterminated word shown as it stands")
            << QByteArray("=?UTF-8?Q?abc") << "=?UTF-8?Q?abc";
        // "=2=" is no hex pair, so the first equals sign is kept as text and reading goes on with
        // the "2"; "=3D" then gives the second one.
        QTest::newRow("stray equals in Q") << QByteArray("=?UTF-8?Q?1=2=3D?=") << "1=2=";
        QTest::newRow("very long value cut")
            << QByteArray(5000, 'x') << QString(MailHeaders::maxLength - 1, 'x') + u'…';
        // The 99 is written out, not derived from maxLength. At a limit of 200 UTF-16 units the
        // ellipsis leaves 199, room for 99 pairs (198 units) and half of another, which must be
        // dropped. A changed limit needs a new count here.
        QTest::newRow("cut never splits a surrogate pair")
            << QByteArray("\xf0\x9f\x98\x80").repeated(150)
            << QString::fromUtf8(QByteArray("\xf0\x9f\x98\x80").repeated(99)) + u'…';
    }
    void subjects() {
#ifdef Q_OS_WIN
        // QSKIP leaves the slot for the current row only; the remaining rows still run.
        if (WineCannotDecode(QTest::currentDataTag()))
            QSKIP("Wine's MultiByteToWideChar has no code page for this charset (ISO-2022-JP is "
                  "50220, GB18030 54936), so the word is shown as it stands.");
#endif
        QFETCH(QByteArray, subject);
        QFETCH(QString, expected);
        const MessageSummary summary = MailHeaders::Summarize(Header("a@example.org", subject));
        QCOMPARE(summary.subject, expected);
        // Holds for short rows as well as cut ones, and counts UTF-16 units with the ellipsis
        // included.
        QVERIFY(summary.subject.size() <= MailHeaders::maxLength);
    }

    void senders_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name and address")
            << QByteArray("Ann Example <ann@example.org>") << "Ann Example";
        QTest::newRow("quoted name with a comma")
            << QByteArray("\"Doe, John\" <john@example.org>") << "Doe, John";
        QTest::newRow("quoted name with escapes")
            << QByteArray(R"("John \"JD\" Doe" <j@example.org>)") << "John \"JD\" Doe";
        QTest::newRow("encoded name")
            << QByteArray("=?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <j@example.org>") << "Jörg Müller";
        // RFC 2047 does not allow encoded words inside quoted strings, but the row requires them
        // to be decoded there all the same.
        QTest::newRow("encoded word inside quotes")
            << QByteArray("\"=?UTF-8?B?Wm/Dqw==?=\" <z@example.org>") << "Zoë";
        QTest::newRow("bare address") << QByteArray("ann@example.org") << "ann@example.org";
        QTest::newRow("address in brackets only")
            << QByteArray("<ann@example.org>") << "ann@example.org";
        // Comments nest, so the parentheses have to be counted: stopping at the first closing one
        // would give "Ann (the".
        QTest::newRow("comment after a bare address names it")
            << QByteArray("ann@example.org (Ann (the) Example)") << "Ann (the) Example";
        QTest::newRow("comment inside a name goes")
            << QByteArray("Ann (work) Example <ann@example.org>") << "Ann Example";
        QTest::newRow("first of two addresses")
            << QByteArray("Ann <a@example.org>, Bob <b@example.org>") << "Ann";
        // The group's label "Team:" must not become part of the sender's name.
        QTest::newRow("first member of a group")
            << QByteArray("Team: Ann <a@example.org>, Bob <b@example.org>;") << "Ann";
        QTest::newRow("folded quoted name")
            << QByteArray("\"Very Long\r\n Name\" <a@example.org>") << "Very Long Name";
        QTest::newRow("markup stays text")
            << QByteArray("\"<img src=x>\" <a@example.org>") << "<img src=x>";
        // A missing sender stays empty; only the subject has a placeholder text.
        QTest::newRow("empty") << QByteArray("") << "";
        // The open quote runs to the end of the field, so the bracketed address becomes part of
        // the name.
        QTest::newRow("unterminated quote")
            << QByteArray("\"Ann <a@example.org>") << "Ann <a@example.org>";
        QTest::newRow("unterminated bracket") << QByteArray("Ann <a@example.org") << "Ann";
    }
    void senders() {
        QFETCH(QByteArray, from);
        QFETCH(QString, expected);
        QCOMPARE(MailHeaders::Summarize(Header(from, "s")).sender, expected);
    }

    // Which lines are the From and Subject fields: any case, the first of each, and a field
    // whose name only ends in "From" or a folded line that starts with "Subject:" is another's.
    void findsTheFields_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("subject");
        QTest::newRow("any case, bare LF")
            << QByteArray("SUBJECT: hi\nfrom: Ann <a@example.org>\n") << "Ann"
            << "hi";
        QTest::newRow("first of each")
            << QByteArray("From: Ann <a@x>\r\nSubject: one\r\nFrom: Bob <b@x>\r\nSubject: two\r\n")
            << "Ann"
            << "one";
        // The line " Subject: folded" starts with a space and so continues X-Note. Unfolding has
        // to come before, or go along with, the search for field names.
        QTest::newRow("other fields are not taken")
            << QByteArray("X-From: Eve <e@x>\r\nX-Note: x\r\n Subject: folded\r\n") << ""
            << "(no subject)";
        QTest::newRow("space before the colon") << QByteArray("Subject : hi\r\n") << ""
                                                << "hi";
        QTest::newRow("nothing at all") << QByteArray("") << ""
                                        << "(no subject)";
        QTest::newRow("no line end") << QByteArray("Subject: hi") << ""
                                     << "hi";
    }
    void findsTheFields() {
        QFETCH(QByteArray, header);
        QFETCH(QString, sender);
        QFETCH(QString, subject);
        const MessageSummary summary = MailHeaders::Summarize(header);
        QCOMPARE(summary.sender, sender);
        QCOMPARE(summary.subject, subject);
    }
};

QTEST_GUILESS_MAIN(TestMailHeaders)
#include "test_mail_headers.moc"
