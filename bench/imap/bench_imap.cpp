// How fast a session reads what a server sends, and what a poll costs: a search reply of a
// million numbers, a flood of EXPUNGEs, one check of a mailbox of 100,000 messages on a private
// Dovecot, a poll of an unchanged mailbox with the plain searches and with the cheap path, and
// the fetch of the sender and subject of the newest new messages.
#include "imap/ImapLimits.h"
#include "imap/ImapLineReader.h"
#include "imap/ImapMailboxState.h"
#include "imap/ImapResponse.h"
#include "imap/ImapSession.h"
#include "imap/MessageNumberSet.h"
#include "tests/support/DovecotFixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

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

// What a hostile server's flood of EXPUNGEs costs: a mailbox of a million messages whose every
// message was reported new, then 100,000 "* 1 EXPUNGE" lines (1.3 MB) handed to the mailbox
// state. Each renumbers the three sets; the time per line must not grow with the mailbox.
void ExpungeFlood(benchmark::State& state) {
    constexpr int messages = 1'000'000;
    constexpr int expunges = 100'000;
    QByteArray flood;
    for (int n = 0; n < expunges; ++n)
        flood.append("* 1 EXPUNGE\r\n");
    for (auto _ : state) {
        state.PauseTiming();
        ImapMailboxState mailbox;
        mailbox.Exists(messages);
        for (unsigned n = 1; n <= messages; ++n) {
            mailbox.newMessages.Add(n);
            mailbox.reportedMessages.Add(n);
        }
        state.ResumeTiming();
        ImapLineReader reader(ImapLimits::Current().maxLineLength);
        reader.Append(flood);
        ImapResponseLine response;
        while (reader.Next(response) == ImapLineReader::Result::Response)
            mailbox.Apply(response);
        if (mailbox.messageCount != messages - expunges ||
            mailbox.newMessages.CountMembers() != messages - expunges)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * expunges);
}
BENCHMARK(ExpungeFlood)->Unit(benchmark::kMillisecond);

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
    session.SetUseExtensions(false); // the plain NOOP and three searches of every check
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

// Private Dovecots with an INBOX of a given size, half of it unseen, made once for all the
// benchmarks that poll it.
class HalfUnseenMailboxes {
public:
    struct Mailbox {
        std::unique_ptr<DovecotFixture> dovecot;
        double writeSeconds = 0;
    };

    // Null, with `error` set, when the mailbox could not be made.
    DovecotFixture* Get(int size, QString* error, double* writeSeconds) {
        Mailbox& mailbox = m_mailboxes[size];
        if (!mailbox.dovecot) {
            QElapsedTimer timer;
            timer.start();
            mailbox.dovecot =
                std::make_unique<DovecotFixture>(QList<DovecotFixture::User>{{"bulk", "secret"}});
            if (!mailbox.dovecot->IsRunning() ||
                !mailbox.dovecot->WriteMaildirMessages("bulk", size, size / 2)) {
                *error = mailbox.dovecot->Error();
                mailbox.dovecot.reset();
                return nullptr;
            }
            mailbox.writeSeconds = timer.elapsed() / 1000.0;
        }
        *writeSeconds = mailbox.writeSeconds;
        return mailbox.dovecot.get();
    }
    void Clear() { m_mailboxes.clear(); }

private:
    std::map<int, Mailbox> m_mailboxes;
};

HalfUnseenMailboxes& Mailboxes() {
    static HalfUnseenMailboxes mailboxes;
    return mailboxes;
}

// One poll of a mailbox in which nothing changed: NOOP and the three searches without the
// extensions ("full"), or what the session sends where the server announces ESEARCH and
// CONDSTORE ("cheap": NOOP alone). Arguments: the mailbox size, 0 full or 1 cheap.
void UnchangedPoll(benchmark::State& state) {
    const int size = int(state.range(0));
    const bool cheap = state.range(1) != 0;
    QString error;
    double writeSeconds = 0;
    DovecotFixture* dovecot = Mailboxes().Get(size, &error, &writeSeconds);
    if (!dovecot) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CImapSession::AddTrustedCa(dovecot->CaCertificates());
    CImapSession session;
    session.SetUseExtensions(cheap);
    if (QCoro::waitFor(
            session.Connect("127.0.0.1", dovecot->ImapPort(), {Encryption::StartTls, {}})) != 0) {
        state.SkipWithError(qPrintable(session.LastErrorText()));
        return;
    }
    QCoro::waitFor(session.Login("bulk", "secret"));
    QElapsedTimer timer;
    timer.start();
    const CheckResult first = QCoro::waitFor(session.CheckMailbox("INBOX"));
    const double firstSeconds = timer.elapsed() / 1000.0;
    if (first.TotalCount != size || first.UnseenCount != size - size / 2) {
        state.SkipWithError("the first check saw the wrong mailbox");
        return;
    }
    const quint64 bytesBefore = session.BytesReceived();
    for (auto _ : state) {
        const CheckResult result = QCoro::waitFor(session.CheckMailbox("INBOX"));
        if (result.Disconnected || result.UnseenCount != first.UnseenCount)
            state.SkipWithError("check failed");
    }
    state.counters["bytes_per_poll"] =
        double(session.BytesReceived() - bytesBefore) / double(state.iterations());
    state.counters["write_files_s"] = writeSeconds;
    state.counters["first_check_s"] = firstSeconds;
}
BENCHMARK(UnchangedPoll)
    ->ArgNames({"messages", "cheap"})
    ->Args({1'000, 0})
    ->Args({1'000, 1})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// What the sender and subject of new mail cost after a check that found mail arriving: the
// FETCH of the From and Subject fields of the five newest new messages, in a mailbox whose
// unseen half is all new (the baseline recorded at UID 1). Argument: the mailbox size.
void HeadersOfNewMail(benchmark::State& state) {
    const int size = int(state.range(0));
    QString error;
    double writeSeconds = 0;
    DovecotFixture* dovecot = Mailboxes().Get(size, &error, &writeSeconds);
    if (!dovecot) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    CImapSession::AddTrustedCa(dovecot->CaCertificates());
    const auto connect = [&](CImapSession& session) {
        const bool connected = QCoro::waitFor(session.Connect("127.0.0.1", dovecot->ImapPort(),
                                                              {Encryption::StartTls, {}})) == 0;
        if (connected)
            QCoro::waitFor(session.Login("bulk", "secret"));
        return connected && QCoro::waitFor(session.CheckMailbox("INBOX")).TotalCount == size;
    };
    CImapSession probe;
    if (!connect(probe)) {
        state.SkipWithError("the first session saw the wrong mailbox");
        return;
    }
    CImapSession session;
    session.SetUidBaseline(probe.UidValidity(), 1);
    if (!connect(session) || session.GetNewMessages().CountMembers() != size - size / 2) {
        state.SkipWithError("the mail is not new to the second session");
        return;
    }
    const quint64 bytesBefore = session.BytesReceived();
    for (auto _ : state) {
        const NewestHeaders headers = QCoro::waitFor(session.FetchNewestHeaders(5));
        if (headers.messages.size() != 5 || headers.messages.first().subject.isEmpty())
            state.SkipWithError("fetch failed");
    }
    state.counters["bytes_per_fetch"] =
        double(session.BytesReceived() - bytesBefore) / double(state.iterations());
}
BENCHMARK(HeadersOfNewMail)
    ->ArgNames({"messages"})
    ->Args({1'000})
    ->Args({100'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The Dovecots stop while the application still runs their stop script.
    Mailboxes().Clear();
    return 0;
}
