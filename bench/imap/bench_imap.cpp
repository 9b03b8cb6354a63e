// How fast a session reads what a server sends: a search reply of a million numbers, and one
// check of a mailbox of 100,000 messages on a private Dovecot.
#include "imap/ImapLimits.h"
#include "imap/ImapLineReader.h"
#include "imap/ImapResponse.h"
#include "imap/ImapSession.h"
#include "imap/MessageNumberSet.h"
#include "tests/support/DovecotFixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int searchNumbers = 1'000'000;
constexpr int mailboxSize = 100'000;
// Bytes handed to the reader at a time, as a socket's reads would.
constexpr qsizetype chunk = 64 * 1024;

QByteArray SearchReply(int count) {
    QByteArray reply = "* SEARCH";
    reply.reserve(count * 8);
    for (int n = 1; n <= count; ++n)
        reply.append(' ').append(QByteArray::number(n));
    reply.append("\r\na5 OK Search completed (0.100 + 0.000 secs).\r\n");
    return reply;
}

// Cut into responses, read the numbers, and add them to a set, as a check does.
void ParseSearchReply(benchmark::State& state) {
    const QByteArray reply = SearchReply(searchNumbers);
    for (auto _ : state) {
        ImapLineReader reader(ImapLimits::Current().maxLineLength);
        MessageNumberSet set;
        ImapResponseLine response;
        int found = 0;
        for (qsizetype at = 0; at < reply.size(); at += chunk) {
            reader.Append(QByteArrayView(reply).sliced(at, qMin(chunk, reply.size() - at)));
            while (reader.Next(response) == ImapLineReader::Result::Response) {
                ImapResponse::ForEachSearchNumber(response.text, [&](quint64 n) {
                    set.Add(unsigned(n));
                    ++found;
                });
            }
        }
        if (found != searchNumbers || set.CountMembers() != searchNumbers)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * searchNumbers);
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(ParseSearchReply)->Unit(benchmark::kMillisecond);

// One check (NOOP and three searches) of a 100,000-message INBOX. The first check, which also
// makes Dovecot index the mailbox, is reported apart.
void CheckLargeMailbox(benchmark::State& state) {
    DovecotFixture dovecot(QList<DovecotFixture::User>{{"bulk", "secret"}});
    QElapsedTimer timer;
    timer.start();
    if (!dovecot.IsRunning() || !dovecot.WriteMaildirMessages("bulk", mailboxSize)) {
        state.SkipWithError(qPrintable(dovecot.Error()));
        return;
    }
    const double writeSeconds = timer.elapsed() / 1000.0;
    CImapSession::AddTrustedCa(dovecot.CaCertificates());
    CImapSession session;
    if (QCoro::waitFor(
            session.Connect("127.0.0.1", dovecot.ImapPort(), {Encryption::StartTls, {}})) != 0) {
        state.SkipWithError(qPrintable(session.LastErrorText()));
        return;
    }
    QCoro::waitFor(session.Login("bulk", "secret"));
    timer.restart();
    const CheckResult first = QCoro::waitFor(session.CheckMailbox("INBOX"));
    const double firstSeconds = timer.elapsed() / 1000.0;
    if (first.TotalCount != mailboxSize || first.UnseenCount != mailboxSize) {
        state.SkipWithError("the first check saw the wrong mailbox");
        return;
    }
    for (auto _ : state) {
        const CheckResult result = QCoro::waitFor(session.CheckMailbox("INBOX"));
        if (result.Disconnected || result.UnseenCount != mailboxSize)
            state.SkipWithError("check failed");
    }
    state.counters["write_files_s"] = writeSeconds;
    state.counters["first_check_s"] = firstSeconds;
    state.counters["first_new"] = first.NewCount;
}
BENCHMARK(CheckLargeMailbox)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
