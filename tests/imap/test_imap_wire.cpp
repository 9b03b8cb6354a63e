// The wire format without a network: cutting responses, reading them, and writing arguments.
#include "imap/ImapLineReader.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapResponse.h"
#include "imap/ImapTls.h"
#include "imap/SocketErrors.h"

#include <QTest>

using Responses = QList<ImapResponseLine>;
// Registers the type with Qt's meta-object system, so it can be a column in addColumn and QFETCH.
// QList<ImapResponseLine>, the Responses alias, gets its metatype from it. The macro has to stay
// outside any namespace.
Q_DECLARE_METATYPE(ImapResponseLine)

bool operator==(const ImapResponseLine& a, const ImapResponseLine& b) {
    // Compares the text with its literal markers still in it as well as the literal bytes, so a
    // reader that kept the bytes but lost a marker fails too. QCOMPARE on Responses reaches this
    // through QList's own comparison.
    return a.text == b.text && a.literals == b.literals;
}

namespace {

ImapResponseLine Line(QByteArray text, QList<QByteArray> literals = {}) {
    return {std::move(text), std::move(literals)};
}

// Feeds the pieces one after the other and takes every response that is complete.
Responses Cut(const QList<QByteArray>& pieces, qsizetype cap = 1 << 20,
              ImapLineReader::Result* last = nullptr, qsizetype maxLiteralKept = -1) {
    // The default cap of 1 << 20 is 1048576 bytes, far above any row that relies on it, so only
    // tests that pass a small cap see TooLong. Under the default maxLiteralKept of -1 the tables
    // expect literals back whole.
    ImapLineReader reader(cap, maxLiteralKept);
    Responses responses;
    // Stays NeedMore when there are no pieces at all, as for Bytewise of an empty array.
    ImapLineReader::Result result = ImapLineReader::Result::NeedMore;
    for (const QByteArray& piece : pieces) {
        reader.Append(piece);
        ImapResponseLine response;
        // One piece can complete several responses, so the reader is drained before the next
        // Append. The loop ends with NeedMore or TooLong, which is why result is not Response once
        // it is left.
        while ((result = reader.Next(response)) == ImapLineReader::Result::Response)
            responses.append(response);
        // Stops feeding at the first refusal, so that a later piece cannot overwrite the TooLong
        // that the caller wants to see through last.
        if (result == ImapLineReader::Result::TooLong)
            break;
    }
    if (last)
        *last = result;
    return responses;
}

// As Cut, but drops the keep-alives ahead of every response taken, as an IDLE does.
Responses CutSkippingKeepAlives(const QList<QByteArray>& pieces) {
    ImapLineReader reader(1 << 20);
    Responses responses;
    for (const QByteArray& piece : pieces) {
        reader.Append(piece);
        ImapResponseLine response;
        for (;;) {
            // The skip has to run again before each Next and not just once per piece: a single
            // piece may hold a response, a keep-alive and another response, and the keep-alive
            // only reaches the front once the first response has been taken.
            reader.SkipLines(ImapResponse::IsKeepAlive);
            if (reader.Next(response) != ImapLineReader::Result::Response)
                break;
            responses.append(response);
        }
    }
    return responses;
}

// Cuts the bytes into pieces of one byte each, the harshest split: each CR, LF, brace and digit
// arrives in an Append of its own.
QList<QByteArray> Bytewise(const QByteArray& bytes) {
    QList<QByteArray> pieces;
    for (char c : bytes)
        pieces.append(QByteArray(1, c));
    return pieces;
}

// Collects what the callback receives in the order it is called, and passes on through isSearch
// whether the text was taken for a SEARCH response. An empty list alone would not tell "* SEARCH"
// from a line that is no search result.
QList<quint64> SearchNumbers(const QByteArray& text, bool* isSearch) {
    QList<quint64> numbers;
    *isSearch = ImapResponse::ForEachSearchNumber(text, [&](quint64 n) { numbers.append(n); });
    return numbers;
}

// Flattens the optional struct into one string so that a row can state the whole expectation,
// including which fields must be absent. A FETCH for message 3 with only a UID of 4 reads "3 uid
// 4". No value gives a null QString, which compares equal to the "" in the tables.
QString Describe(const std::optional<ImapFetchData>& fetch) {
    if (!fetch)
        return {};
    QString text = QString::number(fetch->number);
    if (fetch->uid)
        text += QStringLiteral(" uid %1").arg(*fetch->uid);
    if (fetch->modSeq)
        text += QStringLiteral(" modseq %1").arg(*fetch->modSeq);
    // Records only that flags were present, not which ones, so an empty "FLAGS ()" still adds the
    // word.
    if (fetch->hasFlags)
        text += QStringLiteral(" flags");
    return text;
}

// Same idea for STATUS: the mailbox name, then the items present, joined by bars in the fixed
// order below, whatever order the response had them in.
QString Describe(const std::optional<ImapStatusData>& status) {
    if (!status)
        return {};
    QStringList text{QString::fromLatin1(status->mailbox)};
    const auto item = [&](const char* name, std::optional<quint32> value) {
        // Tests for presence and not for a nonzero value, so an unseen count of 0 shows up as
        // "unseen 0" and an item the server left out does not show at all.
        if (value)
            text << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(*value);
    };
    item("messages", status->messages);
    item("uidnext", status->uidNext);
    item("uidvalidity", status->uidValidity);
    item("unseen", status->unseen);
    return text.join(QLatin1Char('|'));
}

// Gives attributes, delimiter and mailbox with a bar between them. A delimiter of zero stands for
// none and is written NIL, so "\Noselect|NIL|Archive" is a mailbox without a hierarchy delimiter,
// while an empty attribute list leaves nothing before the first bar.
QString Describe(const std::optional<ImapListData>& list) {
    if (!list)
        return {};
    return QString::fromLatin1(list->attributes.join(' ')) + QLatin1Char('|') +
           (list->delimiter ? QString(QLatin1Char(list->delimiter)) : QStringLiteral("NIL")) +
           QLatin1Char('|') + QString::fromLatin1(list->mailbox);
}

} // namespace

// Checks the IMAP parsing and writing functions on fixed byte strings, without a socket. Qt Test
// runs the private slots; where a slot has a partner of the same name ending in _data, that one
// runs first to build a table and the test then runs once for each row, fetching its columns by
// name. Column names and types in QFETCH must therefore match addColumn exactly. The reader tests
// feed the same bytes whole, byte by byte and cut in two at each position, since a network may
// split them anywhere.
class TestImapWire : public QObject {
    Q_OBJECT
private slots:
    void cutsResponsesWhereverTheBytesSplit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Responses>("expected");
        QTest::newRow("CRLF") << QByteArray("* OK ready\r\n* 3 EXISTS\r\n")
                              << Responses{Line("* OK ready"), Line("* 3 EXISTS")};
        QTest::newRow("bare LF") << QByteArray("* OK ready\n* 3 EXISTS\n")
                                 << Responses{Line("* OK ready"), Line("* 3 EXISTS")};
        // A CR ends a line only together with the LF after it; on its own it stays in the text.
        QTest::newRow("CR inside a line")
            << QByteArray("* OK a\rb\r\n") << Responses{Line("* OK a\rb")};
        QTest::newRow("empty line")
            << QByteArray("\r\na1 OK\r\n") << Responses{Line(""), Line("a1 OK")};
        QTest::newRow("incomplete last line waits")
            << QByteArray("* OK ready\r\n* 3 EXI") << Responses{Line("* OK ready")};
        // The 13 announced bytes are "* 99 EXISTS" plus CRLF, 11 + 2, and must not be cut out as a
        // response. The line goes on after them, so the closing parenthesis is joined straight to
        // the marker: "{13})".
        QTest::newRow("literal that looks like responses")
            << QByteArray("* 1 FETCH (BODY[] {13}\r\n* 99 EXISTS\r\n)\r\na1 OK\r\n")
            << Responses{Line("* 1 FETCH (BODY[] {13})", {"* 99 EXISTS\r\n"}), Line("a1 OK")};
        // The text after the first literal can announce another. "{0}" is followed by no bytes,
        // but it still takes a place in the literals list, and the empty line after it ends the
        // response.
        QTest::newRow("two literals, one empty")
            << QByteArray("* LIST () \"/\" {3}\r\nabc {0}\r\n\r\n")
            << Responses{Line("* LIST () \"/\" {3} {0}", {"abc", ""})};
        // An announcement is digits alone in braces at the very end of the line. Letters, empty
        // braces and text after the brace rule it out, and so does a number past 32 bits:
        // 4294967296 is one more than the largest quint32.
        QTest::newRow("brace group that is no literal announcement is text")
            << QByteArray("* OK [ALERT] see {https://example.org/}\r\n* OK {12a}\r\n"
                          "* OK {}\r\n* OK {4294967296}\r\n* OK {12345678901}\r\n"
                          "* OK {3} later\r\n")
            << Responses{Line("* OK [ALERT] see {https://example.org/}"),
                         Line("* OK {12a}"),
                         Line("* OK {}"),
                         Line("* OK {4294967296}"),
                         Line("* OK {12345678901}"),
                         Line("* OK {3} later")};
        // Only 3 of the 10 announced bytes are here, so nothing may be handed out yet.
        QTest::newRow("literal ending the stream waits")
            << QByteArray("* 1 FETCH (BODY[] {10}\r\nabc") << Responses{};
    }
    void cutsResponsesWhereverTheBytesSplit() {
        QFETCH(QByteArray, bytes);
        QFETCH(Responses, expected);
        QCOMPARE(Cut({bytes}), expected);
        QCOMPARE(Cut(Bytewise(bytes)), expected);
        // Tries each cut into two non-empty pieces, which includes those between CR and LF, inside
        // the braces of an announcement and in the middle of a literal. The result must not depend
        // on the cut.
        for (qsizetype at = 1; at < bytes.size(); ++at)
            QCOMPARE(Cut({bytes.first(at), bytes.sliced(at)}), expected);
    }

    void refusesResponsesOverTheCap_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tooLong");
        // The text is exactly 15 bytes, and the line end does not count towards the cap. Fed byte
        // by byte, the CR is a 16th byte that comes before its LF, and it must not tip the
        // response over.
        QTest::newRow("at the cap") << QByteArray("* OK 0123456789\r\n") << false;
        QTest::newRow("over the cap") << QByteArray("* OK 0123456789a\r\n") << true;
        // 18 bytes with no line end in sight are refused at once; waiting for the LF would let the
        // buffer grow without limit.
        QTest::newRow("over the cap before its end came")
            << QByteArray("* OK 0123456789abc") << true;
        // The literal is judged by its announced length before any of it arrives. The text is 14
        // bytes and the literal 12, which makes 26 against a cap of 15.
        QTest::newRow("literal over the cap") << QByteArray("* 1 FETCH {12}\r\n") << true;
        // Neither part is over on its own, 13 bytes of text and 7 of literal, but the cap holds
        // for their sum of 20.
        QTest::newRow("text and literal over the cap") << QByteArray("* 1 FETCH {7}\r\n") << true;
        // The number does not fit in 64 bits, yet the answer must be a refusal and not a wrapped,
        // small length. The line is also longer than the cap by itself.
        QTest::newRow("absurd literal") << QByteArray("* {99999999999999999999}\r\n") << true;
    }
    void refusesResponsesOverTheCap() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, tooLong);
        constexpr qsizetype cap = 15;
        ImapLineReader::Result last;
        // The responses are ignored here; only the outcome of the last Next call matters. Cut
        // fills last, which has no value before this call.
        Cut({bytes}, cap, &last);
        QCOMPARE(last == ImapLineReader::Result::TooLong, tooLong);
        Cut(Bytewise(bytes), cap, &last);
        QCOMPARE(last == ImapLineReader::Result::TooLong, tooLong);
    }

    // A literal over the kept cap is read and dropped: it stands empty and its marker stays;
    // one at the cap is kept.
    void dropsLiteralsOverTheKeptCap_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Responses>("expected");
        QTest::newRow("at the kept cap")
            << QByteArray("* 1 FETCH (BODY[] {8}\r\n12345678)\r\na1 OK\r\n")
            << Responses{Line("* 1 FETCH (BODY[] {8})", {"12345678"}), Line("a1 OK")};
        // The 13 bytes exceed the 8 that are kept, but they still have to be counted off exactly:
        // otherwise the line inside them would be cut as a response and " UID 5" would be lost.
        QTest::newRow("over the kept cap, with lines inside")
            << QByteArray("* 1 FETCH (BODY[] {13}\r\n* 99 EXISTS\r\n UID 5)\r\na1 OK\r\n")
            << Responses{Line("* 1 FETCH (BODY[] {13} UID 5)", {""}), Line("a1 OK")};
        // The dropped literal leaves an empty entry, so the second marker still belongs to the
        // second entry. Without that placeholder "xy" would be taken for the content of A.
        QTest::newRow("dropped and kept in one response")
            << QByteArray("* 2 FETCH (A {9}\r\n123456789 B {2}\r\nxy)\r\n")
            << Responses{Line("* 2 FETCH (A {9} B {2})", {"", "xy"})};
    }
    void dropsLiteralsOverTheKeptCap() {
        QFETCH(QByteArray, bytes);
        QFETCH(Responses, expected);
        constexpr qsizetype kept = 8;
        // The cap on the whole response is set high here, so only the kept cap of 8 can have an
        // effect.
        QCOMPARE(Cut({bytes}, 1 << 20, nullptr, kept), expected);
        QCOMPARE(Cut(Bytewise(bytes), 1 << 20, nullptr, kept), expected);
        for (qsizetype at = 1; at < bytes.size(); ++at)
            QCOMPARE(Cut({bytes.first(at), bytes.sliced(at)}, 1 << 20, nullptr, kept), expected);
    }
    void skipsKeepAlivesOnly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Responses>("expected");
        // Covers a different case, a bare LF and an OK with no text after it, all of which count
        // as keep-alives.
        QTest::newRow("keep-alives alone")
            << QByteArray("* OK Still here\r\n* ok still here\n* OK\r\n") << Responses{};
        QTest::newRow("between responses")
            << QByteArray("* 1 EXISTS\r\n* OK Still here\r\n* 2 EXISTS\r\n")
            << Responses{Line("* 1 EXISTS"), Line("* 2 EXISTS")};
        // An OK with a response code carries data, here a UIDNEXT, and dropping it would lose
        // that.
        QTest::newRow("with a response code") << QByteArray("* OK [UIDNEXT 9] Predicted\r\n")
                                              << Responses{Line("* OK [UIDNEXT 9] Predicted")};
        QTest::newRow("other statuses, tagged OK")
            << QByteArray("* NO Disk full\r\n* BYE Going\r\na1 OK Done\r\n")
            << Responses{Line("* NO Disk full"), Line("* BYE Going"), Line("a1 OK Done")};
        // The 17 bytes look like a keep-alive line but are content. Skipping has to leave a
        // response alone while its literal is still being read, even when the split puts these
        // bytes at the start of a piece.
        QTest::newRow("inside a literal")
            << QByteArray("* 1 FETCH (BODY[] {17}\r\n* OK Still here\r\n)\r\n")
            << Responses{Line("* 1 FETCH (BODY[] {17})", {"* OK Still here\r\n"})};
        // Judged by its text this would be a keep-alive, but it announces a literal. Skipping just
        // the line would leave "abc" behind to be read as a response.
        QTest::newRow("announcing a literal")
            << QByteArray("* OK here {3}\r\nabc\r\n") << Responses{Line("* OK here {3}", {"abc"})};
    }
    void skipsKeepAlivesOnly() {
        QFETCH(QByteArray, bytes);
        QFETCH(Responses, expected);
        QCOMPARE(CutSkippingKeepAlives({bytes}), expected);
        QCOMPARE(CutSkippingKeepAlives(Bytewise(bytes)), expected);
        // Skipping is tried after each piece, so this also covers a keep-alive that has only half
        // arrived: it must wait for its line end and then go as a whole.
        for (qsizetype at = 1; at < bytes.size(); ++at)
            QCOMPARE(CutSkippingKeepAlives({bytes.first(at), bytes.sliced(at)}), expected);
    }
    void fetchBodySection_data() {
        QTest::addColumn<ImapResponseLine>("line");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("found");
        // The section name itself holds spaces and parentheses, so the item cannot be found by
        // splitting the line at blanks.
        const QByteArray section = "BODY[HEADER.FIELDS (FROM SUBJECT)]";
        QTest::newRow("literal") << Line("* 3 FETCH (UID 9 " + section + " {10})", {"Subject: x"})
                                 << QByteArray("Subject: x") << true;
        // Markers and literals are matched by position: "{2}" takes the first entry, "ab", so
        // "{10}" takes the second. Returning the first literal would give the wrong item.
        QTest::newRow("after another item's literal")
            << Line("* 3 FETCH (X-ITEM {2} " + section + " {10} UID 9)", {"ab", "Subject: x"})
            << QByteArray("Subject: x") << true;
        // A quoted value comes back without its outer quotes and with the backslash escapes
        // undone.
        QTest::newRow("quoted") << Line("* 3 FETCH (" + section + " \"Subject: \\\"x\\\"\")")
                                << QByteArray("Subject: \"x\"") << true;
        // NIL means that the section was answered and has no content, so it yields an empty value
        // and not std::nullopt.
        QTest::newRow("NIL") << Line("* 3 FETCH (" + section + " NIL)") << QByteArray() << true;
        // The marker says 10 bytes but the entry is empty. That mismatch is the sign of a literal
        // the reader dropped, and it must not pass for an empty section.
        QTest::newRow("literal dropped for its length")
            << Line("* 3 FETCH (" + section + " {10})", {""}) << QByteArray() << false;
        // The marker has no entry in the list at all, so looking it up must not run past the end.
        QTest::newRow("literal missing")
            << Line("* 3 FETCH (" + section + " {10})") << QByteArray() << false;
        QTest::newRow("no section")
            << Line("* 3 FETCH (UID 9 FLAGS (\\Seen))") << QByteArray() << false;
        QTest::newRow("not a FETCH")
            << Line("* OK " + section + " {10}", {"Subject: x"}) << QByteArray() << false;
    }
    void fetchBodySection() {
        QFETCH(ImapResponseLine, line);
        QFETCH(QByteArray, expected);
        QFETCH(bool, found);
        const std::optional<QByteArray> section = ImapResponse::FetchBodySection(line);
        QCOMPARE(section.has_value(), found);
        // For rows with found set to false there is no value to read and expected is just a
        // filler. QCOMPARE leaves the function on failure, so the optional is known to hold a
        // value here.
        if (found)
            QCOMPARE(*section, expected);
    }

    void completionIsTheLineWhoseFirstTokenIsTheTag_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("completion");
        QTest::newRow("own tag") << QByteArray("a1 OK done") << QByteArray("a1") << true;
        QTest::newRow("tag alone") << QByteArray("a1") << QByteArray("a1") << true;
        // This row and the next rule out a comparison by prefix in both directions: the tag has to
        // be equal to the whole first word.
        QTest::newRow("a10 is not a1") << QByteArray("a10 OK done") << QByteArray("a1") << false;
        QTest::newRow("a1 is not a10") << QByteArray("a1 OK done") << QByteArray("a10") << false;
        QTest::newRow("untagged mentioning the tag")
            << QByteArray("* OK a1 OK done") << QByteArray("a1") << false;
        QTest::newRow("tag later in the line")
            << QByteArray("a2 NO a1") << QByteArray("a1") << false;
    }
    void completionIsTheLineWhoseFirstTokenIsTheTag() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tag);
        QFETCH(bool, completion);
        QCOMPARE(ImapResponse::IsCompletionOf(text, tag), completion);
    }

    void statusWord_data() {
        // The status enum is stored as int, so that the table needs no metatype for it and a
        // failure prints the number.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::newRow("OK alone") << QByteArray("a1 OK") << int(StatusOk);
        QTest::newRow("OK with text") << QByteArray("a1 OK [READ-WRITE] done") << int(StatusOk);
        QTest::newRow("lower case") << QByteArray("a1 ok done") << int(StatusOk);
        QTest::newRow("NO") << QByteArray("a1 NO [AUTHENTICATIONFAILED] no") << int(StatusNo);
        QTest::newRow("BAD") << QByteArray("a1 BAD what") << int(StatusBad);
        QTest::newRow("BYE") << QByteArray("a1 BYE") << int(StatusBye);
        // The word is compared whole, so one that merely starts with OK counts as another status.
        QTest::newRow("OKAY") << QByteArray("a1 OKAY") << int(StatusOther);
        QTest::newRow("no status word") << QByteArray("a1") << int(StatusOther);
    }
    void statusWord() {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QCOMPARE(int(ImapResponse::StatusOf(text)), status);
    }

    void numberedResponses_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("keyword");
        // qint64 has room for the full range of a quint32 as well as for -1, which the optional is
        // turned into below.
        QTest::addColumn<qint64>("number"); // -1: not such a response
        QTest::newRow("EXISTS") << QByteArray("* 23 EXISTS") << QByteArray("EXISTS") << qint64(23);
        QTest::newRow("EXPUNGE") << QByteArray("* 3 EXPUNGE") << QByteArray("EXPUNGE") << qint64(3);
        QTest::newRow("lower case")
            << QByteArray("* 7 exists") << QByteArray("EXISTS") << qint64(7);
        // 4294967295 is the largest 32-bit number and must pass; one more has to be rejected and
        // not wrap to 0.
        QTest::newRow("largest") << QByteArray("* 4294967295 EXISTS") << QByteArray("EXISTS")
                                 << qint64(4294967295);
        QTest::newRow("too large")
            << QByteArray("* 4294967296 EXISTS") << QByteArray("EXISTS") << qint64(-1);
        // The number has to follow the asterisk directly, so server text that mentions "5 EXISTS"
        // does not change a message count.
        QTest::newRow("in text") << QByteArray("* OK 5 EXISTS") << QByteArray("EXISTS")
                                 << qint64(-1);
        QTest::newRow("tagged") << QByteArray("a1 5 EXISTS") << QByteArray("EXISTS") << qint64(-1);
        QTest::newRow("longer word")
            << QByteArray("* 5 EXISTSX") << QByteArray("EXISTS") << qint64(-1);
        QTest::newRow("other keyword")
            << QByteArray("* 5 RECENT") << QByteArray("EXISTS") << qint64(-1);
    }
    void numberedResponses() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, keyword);
        QFETCH(qint64, number);
        const auto found = ImapResponse::NumberedResponse(text, keyword);
        QCOMPARE(found ? qint64(*found) : -1, number);
    }

    void searchNumbers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isSearch");
        QTest::addColumn<QList<quint64>>("numbers");
        QTest::newRow("empty") << QByteArray("* SEARCH") << true << QList<quint64>{};
        QTest::newRow("empty with space") << QByteArray("* SEARCH ") << true << QList<quint64>{};
        QTest::newRow("three") << QByteArray("* SEARCH 2 84 882") << true
                               << QList<quint64>{2, 84, 882};
        QTest::newRow("lower case") << QByteArray("* search 7") << true << QList<quint64>{7};
        // The parenthesis ends the list of hits: 917162500 is a modification sequence and must not
        // reach the callback as a message number.
        QTest::newRow("MODSEQ addition")
            << QByteArray("* SEARCH 2 4 (MODSEQ 917162500)") << true << QList<quint64>{2, 4};
        // A token that is not all digits is skipped whole, not read as 1, and the numbers after it
        // still count.
        QTest::newRow("garbage token") << QByteArray("* SEARCH 1x 2") << true << QList<quint64>{2};
        // The digits at the end belong to the server's chatter. The line is tagged, so it is no
        // search result whatever words it contains.
        QTest::newRow("tagged completion with digits")
            << QByteArray("a2 OK SEARCH completed (0.001 + 0.000 secs) 12") << false
            << QList<quint64>{};
        QTest::newRow("longer word") << QByteArray("* SEARCHING 1") << false << QList<quint64>{};
        QTest::newRow("untagged text mentioning SEARCH")
            << QByteArray("* OK SEARCH 5 done") << false << QList<quint64>{};
    }
    void searchNumbers() {
        QFETCH(QByteArray, text);
        QFETCH(bool, isSearch);
        QFETCH(QList<quint64>, numbers);
        bool search = false;
        QCOMPARE(SearchNumbers(text, &search), numbers);
        QCOMPARE(search, isSearch);
    }

    void fetchData_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // empty: not a FETCH response
        QTest::newRow("UID") << QByteArray("* 3 FETCH (UID 4)") << "3 uid 4";
        QTest::newRow("another client's flag change")
            << QByteArray("* 1 FETCH (MODSEQ (5) FLAGS (\\Seen \\Recent))") << "1 modseq 5 flags";
        QTest::newRow("lower case") << QByteArray("* 5 fetch (uid 6 flags ())") << "5 uid 6 flags";
        // The parenthesis and the "UID 1" are inside a quoted string, and the escaped quote does
        // not end that string. A plain search for "UID" would give 1; the real item is the 9 after
        // the envelope.
        QTest::newRow("quoted string holding a parenthesis")
            << QByteArray("* 2 FETCH (ENVELOPE (\"a (b\\\" UID 1\" NIL) UID 9)") << "2 uid 9";
        QTest::newRow("section with a space and a literal")
            << QByteArray("* 2 FETCH (BODY[HEADER.FIELDS (SUBJECT)] {12} UID 8)") << "2 uid 8";
        // A UID past 32 bits is left out while the rest of the response stands, so the message
        // number remains without a uid.
        QTest::newRow("UID too large") << QByteArray("* 5 FETCH (UID 4294967296)") << "5";
        QTest::newRow("no items") << QByteArray("* 5 FETCH") << "5";
        QTest::newRow("not a FETCH") << QByteArray("* 5 EXISTS") << "";
        QTest::newRow("tagged") << QByteArray("a1 5 FETCH (UID 4)") << "";
    }
    void fetchData() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QCOMPARE(Describe(ImapResponse::FetchData(text)), expected);
    }

    void statusData_data() {
        QTest::addColumn<ImapResponseLine>("line");
        QTest::addColumn<QString>("expected"); // empty: not a STATUS response
        // HIGHESTMODSEQ is passed over: it has no part in the expected text and must not disturb
        // the items around it.
        QTest::newRow("all items") << Line("* STATUS Lists (MESSAGES 3 UIDNEXT 9 UIDVALIDITY 77 "
                                           "UNSEEN 1 HIGHESTMODSEQ 12)")
                                   << "Lists|messages 3|uidnext 9|uidvalidity 77|unseen 1";
        QTest::newRow("a notification's few items")
            << Line("* STATUS Lists (UNSEEN 0 HIGHESTMODSEQ 3)") << "Lists|unseen 0";
        QTest::newRow("quoted name with a space and a quote")
            << Line("* STATUS \"Sent \\\"x\\\"\" (MESSAGES 1)") << "Sent \"x\"|messages 1";
        // The name comes from the literals list, and its own parentheses must not be taken for the
        // start of the item list. "Two (of)" is the 8 bytes announced.
        QTest::newRow("name as a literal")
            << Line("* STATUS {8} (UIDNEXT 4)", {"Two (of)"}) << "Two (of)|uidnext 4";
        // Without the literal the name is unknown, so the whole response is refused instead of
        // reported for an empty mailbox.
        QTest::newRow("literal that did not come") << Line("* STATUS {8} (UIDNEXT 4)") << "";
        QTest::newRow("lower case, no items") << Line("* status INBOX ()") << "INBOX";
        // Only the item that overflows is dropped; the parser goes on to UNSEEN after it.
        QTest::newRow("number too large")
            << Line("* STATUS a (MESSAGES 4294967296 UNSEEN 2)") << "a|unseen 2";
        QTest::newRow("no item list") << Line("* STATUS Lists") << "";
        QTest::newRow("tagged") << Line("a1 STATUS Lists (MESSAGES 1)") << "";
    }
    void statusData() {
        QFETCH(ImapResponseLine, line);
        QFETCH(QString, expected);
        QCOMPARE(Describe(ImapResponse::StatusData(line)), expected);
    }

    void listData_data() {
        QTest::addColumn<ImapResponseLine>("line");
        QTest::addColumn<QString>("expected"); // empty: not a LIST response
        // The name is returned as it was sent, with "&AMQ-" still encoded. Decoding is a separate
        // step, done by DecodeMailboxName.
        QTest::newRow("dot") << Line("* LIST (\\HasNoChildren) \".\" Projekte.&AMQ-rger")
                             << "\\HasNoChildren|.|Projekte.&AMQ-rger";
        QTest::newRow("slash, special use, quoted")
            << Line("* LIST (\\Junk \\HasNoChildren) \"/\" \"Junk Mail\"")
            << "\\Junk \\HasNoChildren|/|Junk Mail";
        QTest::newRow("flat name space")
            << Line("* LIST (\\Noselect) NIL Archive") << "\\Noselect|NIL|Archive";
        // On the wire the delimiter is a quoted, escaped backslash, which makes one character. The
        // name is not quoted, so its backslash is an ordinary character and stays.
        QTest::newRow("backslash as delimiter") << Line("* LIST () \"\\\\\" a\\b") << "|\\|a\\b";
        // Whatever follows the name is ignored, here a further list in parentheses.
        QTest::newRow("literal name and extended data")
            << Line("* LIST () \"/\" {5} (\"CHILDINFO\" (\"SUBSCRIBED\"))", {"a b c"})
            << "|/|a b c";
        // A delimiter is a single character, so a longer one makes the response unusable; taking
        // just the first would split names in the wrong places.
        QTest::newRow("delimiter of two characters") << Line("* LIST () \"//\" a") << "";
        QTest::newRow("no attribute list") << Line("* LIST \"/\" INBOX") << "";
        QTest::newRow("LSUB") << Line("* LSUB () \"/\" INBOX") << "";
    }
    void listData() {
        QFETCH(ImapResponseLine, line);
        QFETCH(QString, expected);
        QCOMPARE(Describe(ImapResponse::ListData(line)), expected);
    }

    void esearchCounts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("count"); // -1: no answer to the command tagged a5
        QTest::newRow("count") << QByteArray("* ESEARCH (TAG \"a5\") COUNT 3") << qint64(3);
        // The answer is for this command but has no COUNT, which is read as 0 hits. That differs
        // from -1, where the line is no answer to the command.
        QTest::newRow("nothing matched") << QByteArray("* ESEARCH (TAG \"a5\")") << qint64(0);
        // COUNT may come after other items, so their values have to be stepped over, including a
        // set such as "2:4,7".
        QTest::newRow("UID and other data first")
            << QByteArray("* ESEARCH (TAG \"a5\") UID MIN 2 ALL 2:4,7 COUNT 17") << qint64(17);
        QTest::newRow("lower case") << QByteArray("* esearch (tag \"a5\") count 2") << qint64(2);
        // A response that names no command is accepted, while one that names another, as in the
        // next row, is not.
        QTest::newRow("no correlator") << QByteArray("* ESEARCH COUNT 4") << qint64(4);
        QTest::newRow("another command's")
            << QByteArray("* ESEARCH (TAG \"a50\") COUNT 3") << qint64(-1);
        QTest::newRow("plain SEARCH") << QByteArray("* SEARCH 1 2") << qint64(-1);
        QTest::newRow("tagged completion")
            << QByteArray("a5 OK ESEARCH COUNT 9 done") << qint64(-1);
    }
    void esearchCounts() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, count);
        const auto found = ImapResponse::EsearchCount(text, "a5");
        QCOMPARE(found ? qint64(*found) : -1, count);
    }

    void responseCodesAndCapabilities() {
        const auto uidNext = ImapResponse::ResponseCode("* OK [UIDNEXT 4392] Predicted next UID");
        QVERIFY(uidNext);
        QCOMPARE(uidNext->name, QByteArray("UIDNEXT"));
        QCOMPARE(uidNext->arguments, QByteArray("4392"));
        // A code counts only directly after the status word; brackets later in the text are just
        // text.
        QVERIFY(!ImapResponse::ResponseCode("* OK no code [HERE]"));

        // The list may come in a response code or as a response of its own. Both give the same
        // kind of set, with names in upper case, so "idle" is found as IDLE.
        const auto fromCode = ImapResponse::Capabilities(
            {"a1 OK [CAPABILITY IMAP4rev1 idle LITERAL+] Logged in", {}});
        QCOMPARE(fromCode, (QSet<QByteArray>{"IMAP4REV1", "IDLE", "LITERAL+"}));
        const auto listed = ImapResponse::Capabilities({"* CAPABILITY IMAP4rev1 STARTTLS", {}});
        QCOMPARE(listed, (QSet<QByteArray>{"IMAP4REV1", "STARTTLS"}));
        // The code here is ALERT, and the word CAPABILITY stands in the human text, so no list may
        // be read from it. Otherwise the set would wrongly replace what the server really offers.
        QVERIFY(!ImapResponse::Capabilities({"* OK [ALERT] CAPABILITY STARTTLS", {}}));
        QCOMPARE(ImapResponse::HumanText("a1 NO [AUTHENTICATIONFAILED] Authentication failed."),
                 QStringLiteral("Authentication failed."));
    }

    void stringArguments_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("onTheWire"); // empty: cannot be sent
        // Each argument brings its own leading space, so the command word and its arguments can be
        // joined without further separators.
        QTest::newRow("plain") << QByteArray("joe") << QByteArray(" \"joe\"");
        QTest::newRow("empty") << QByteArray("") << QByteArray(" \"\"");
        QTest::newRow("space") << QByteArray("Sent Items") << QByteArray(" \"Sent Items\"");
        QTest::newRow("quote and backslash")
            << QByteArray("a\"b\\c") << QByteArray(" \"a\\\"b\\\\c\"");
        QTest::newRow("long") << QByteArray(300, 'p') << " \"" + QByteArray(300, 'p') + '"';
        // Bytes beyond ASCII cannot go in a quoted string here, so a literal is used. Its length
        // counts bytes and not characters: four letters, but the ä takes two bytes, which makes 5.
        QTest::newRow("8-bit") << QByteArray("p\xc3\xa4ss") << QByteArray(" {5}\r\np\xc3\xa4ss");
        // Inside quotes the CRLF would end the command and the rest would be read as a new one. As
        // a literal of 18 bytes, 1 + 2 + 15, it is plain data.
        QTest::newRow("line end that would start a command")
            << QByteArray("x\r\na9 DELETE INBOX") << QByteArray(" {18}\r\nx\r\na9 DELETE INBOX");
        // The length is given because the constructor would otherwise stop at the NUL. Neither
        // form can carry this byte, so the command becomes invalid.
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray();
    }
    void stringArguments() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, onTheWire);
        ImapCommand command("LOGIN");
        command.String(value);
        QCOMPARE(command.IsValid(), !onTheWire.isEmpty());
        if (command.IsValid())
            QCOMPARE(command.Flattened(false), "LOGIN" + onTheWire);
    }

    void commandWithLiteralsInPieces() {
        ImapCommand login("LOGIN");
        login.String("j\xc3\xb6").String("pw");
        // A piece ends with its literal, because a sender may have to wait for the server's
        // go-ahead before the literal bytes. What follows the literal starts the next piece.
        QCOMPARE(login.Pieces().size(), 2);
        QCOMPARE(login.Pieces()[0].text, QByteArray("LOGIN "));
        QCOMPARE(login.Pieces()[0].literal, QByteArray("j\xc3\xb6"));
        QCOMPARE(login.Pieces()[1].text, QByteArray(" \"pw\""));
        // The pieces hold no marker; Flattened adds it. With true it writes "{3+}", the form that
        // does not wait for the server. "jö" is 3 bytes, 1 + 2.
        QCOMPARE(login.Flattened(true), QByteArray("LOGIN {3+}\r\nj\xc3\xb6 \"pw\""));
    }

    void mailboxNamesInModifiedUtf7_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("ASCII") << QStringLiteral("INBOX") << QByteArray("INBOX");
        // A run holds UTF-16 units in base64 without padding: î is 00EE, whose 16 bits fill two
        // characters and four bits of a third, giving "AO4".
        QTest::newRow("French") << QStringLiteral("Boîte reçue")
                                << QByteArray("Bo&AO4-te re&AOc-ue");
        QTest::newRow("ampersand") << QStringLiteral("R&D") << QByteArray("R&-D");
        // The slash is printable ASCII and ends a run, so each level is encoded by itself. In this
        // base64 a comma takes the place of the slash, as in "U,BTFw".
        QTest::newRow("hierarchy of CJK names") << QStringLiteral("~peter/mail/台北/日本語")
                                                << QByteArray("~peter/mail/&U,BTFw-/&ZeVnLIqe-");
        // This character takes two UTF-16 units, D83D and DE00, and both go into one run.
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600") << QByteArray("&2D3eAA-");
        QTest::newRow("control characters") << QStringLiteral("a\r\nb") << QByteArray("a&AA0ACg-b");
        // The run has to be closed with "-" before the ampersand, which is then written as "&-".
        QTest::newRow("run before an ampersand") << QStringLiteral("Ä&") << QByteArray("&AMQ-&-");
    }
    void mailboxNamesInModifiedUtf7() {
        QFETCH(QString, name);
        QFETCH(QByteArray, encoded);
        QCOMPARE(EncodeMailboxName(name), encoded);
        QCOMPARE(DecodeMailboxName(encoded), std::optional<QString>(name));
    }

    // Bytes that are no name Kerbo could send back the same are not taken for one.
    void mailboxNamesThatDoNotDecode_data() {
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("run left open") << QByteArray("Bo&AO4te");
        QTest::newRow("8-bit") << QByteArray("Bo\xc3\xaete");
        // The run decodes to "AB", which the encoder writes as plain letters, so encoding it again
        // would give other bytes.
        QTest::newRow("printable ASCII encoded") << QByteArray("&AEEAQg-");
        // Two base64 characters hold 12 bits, too few for one 16-bit unit.
        QTest::newRow("odd bytes") << QByteArray("&AO-");
        // Three characters hold 18 bits, two more than a unit needs, and those two must be zero.
        // "AO4" meets that; the "5" sets the last bit.
        QTest::newRow("leftover bits") << QByteArray("&AO5-");
        QTest::newRow("slash in base64") << QByteArray("&U/BTFw-");
        QTest::newRow("control character") << QByteArray("a\tb");
        // Both runs are valid singly, but the encoder would write the two letters as one run,
        // "&AMQAxA-".
        QTest::newRow("one run in two pieces") << QByteArray("&AMQ-&AMQ-");
    }
    void mailboxNamesThatDoNotDecode() {
        QFETCH(QByteArray, encoded);
        QCOMPARE(DecodeMailboxName(encoded), std::nullopt);
    }

    // Runs become ranges whatever the order the numbers come in; a repeated number counts once.
    void sequenceSets_data() {
        QTest::addColumn<QList<quint32>>("numbers");
        QTest::addColumn<QByteArray>("set");
        QTest::newRow("one") << QList<quint32>{7} << QByteArray("7");
        // Sorted and without the second 3 the numbers are 1, 2, 3, 7, 9, 10, which gives two
        // ranges with a single number between them.
        QTest::newRow("runs and gaps")
            << QList<quint32>{9, 1, 2, 3, 7, 10, 3} << QByteArray("1:3,7,9:10");
        QTest::newRow("pair") << QList<quint32>{4, 5} << QByteArray("4:5");
        // At the top of quint32 adding 1 to the last number wraps to 0, so the test for neighbours
        // must cope with that.
        QTest::newRow("largest UIDs")
            << QList<quint32>{4294967295u, 4294967294u} << QByteArray("4294967294:4294967295");
    }
    void sequenceSets() {
        QFETCH(QList<quint32>, numbers);
        QFETCH(QByteArray, set);
        QCOMPARE(SequenceSet(numbers), set);
    }

    void socketErrorTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The texts are compared character by character. The last three rows are codes without a
        // text of their own, which fall back to "Unknown Error".
        const QList<std::pair<int, const char*>> table{
            {10014, "nSockAddrLen is incorrect"},
            {10022, "Socket not bound"},
            {10024, "No more file descriptors available"},
            {10035, "Would block"},
            {10036, "Blocking Operation in progress"},
            {10038, "Not a socket"},
            {10039, "Destination address required"},
            {10041, "Port type wrong"},
            {10043, "Port not supported"},
            {10044, "Socket type not supported"},
            {10047, "Address Family Not Sopported"},
            {10048, "Address in use"},
            {10049, "No addresses available"},
            {10050, "Network Failure"},
            {10051, "Network unreachable"},
            {10055, "No buffer space available"},
            {10056, "Socket already connected"},
            {10060, "Timeout"},
            {10061, "Connection refused"},
            {10093, "AfxSocketInit function not called"},
            {0, "Unknown Error"},
            {10040, "Unknown Error"},
            {-1, "Unknown Error"},
        };
        for (const auto& [code, text] : table)
            QTest::addRow("%d", code) << code << QString::fromLatin1(text);
    }
    void socketErrorTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(SocketErrorText(code), text);
    }

    void socketErrorsMapToCodes() {
        QCOMPARE(SocketErrorCode(QAbstractSocket::ConnectionRefusedError), 10061);
        QCOMPARE(SocketErrorCode(QAbstractSocket::SocketTimeoutError), 10060);
        QCOMPARE(SocketErrorCode(QAbstractSocket::UnsupportedSocketOperationError), 10047);
        QCOMPARE(SocketErrorCode(QAbstractSocket::AddressInUseError), 10048);
        // Checks only the text that comes out in the end, so the code chosen for an unknown error
        // is left open as long as it has no text of its own.
        QCOMPARE(SocketErrorText(SocketErrorCode(QAbstractSocket::UnknownSocketError)),
                 QStringLiteral("Unknown Error"));
    }

    void fingerprintsCompareWithoutCaseOrColons() {
        QVERIFY(SameFingerprint(QStringLiteral("AB:CD:ef"), QStringLiteral("abcdEF")));
        QVERIFY(!SameFingerprint(QStringLiteral("abcd"), QStringLiteral("abce")));
        // Two missing fingerprints are not the same one, so an empty value cannot match another
        // empty value.
        QVERIFY(!SameFingerprint(QString(), QString()));
    }
};

QTEST_APPLESS_MAIN(TestImapWire)
#include "test_imap_wire.moc"
