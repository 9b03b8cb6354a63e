// The account's folders: listing them, and watching further folders beside the selected one
// through STATUS or NOTIFY.
#include "imap/ImapQuoting.h"
#include "imap/ImapSessionImpl.h"

#include <algorithm>

namespace {

const QList<QByteArrayView> setAsideUses = {"\\Junk", "\\Trash", "\\Sent", "\\Drafts"};
const QList<QByteArrayView> specialUses = {"\\All",  "\\Archive", "\\Drafts", "\\Flagged",
                                           "\\Junk", "\\Sent",    "\\Trash"};

// The names mail programs usually give Junk, Trash, Sent and Drafts, for servers that mark none.
bool HasSetAsideName(const ImapFolder& folder) {
    static const QStringList names = {"Junk",   "Junk E-mail",   "Junk Email",       "Spam",
                                      "Trash",  "Deleted Items", "Deleted Messages", "Bin",
                                      "Sent",   "Sent Items",    "Sent Messages",    "Sent Mail",
                                      "Drafts", "Draft"};
    const QString last =
        folder.delimiter.isNull() ? folder.name : folder.name.section(folder.delimiter, -1, -1);
    return names.contains(last, Qt::CaseInsensitive);
}

bool HasAnyOf(const ImapListData& list, const QList<QByteArrayView>& attributes) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](QByteArrayView attribute) { return list.HasAttribute(attribute); });
}

QList<ImapFolder> FoldersOf(const QList<ImapResponseLine>& lines) {
    QList<ImapFolder> folders;
    QHash<QByteArray, qsizetype> byName;
    bool anyMarked = false;
    for (const ImapResponseLine& line : lines) {
        if (const auto list = ImapResponse::ListData(line)) {
            std::optional<QString> name = DecodeMailboxName(list->mailbox);
            if (!name || byName.contains(list->mailbox))
                continue;
            ImapFolder folder;
            folder.name = name->compare(QLatin1String("INBOX"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("INBOX")
                              : *name;
            if (list->delimiter)
                folder.delimiter = QLatin1Char(list->delimiter);
            folder.selectable =
                !list->HasAttribute("\\Noselect") && !list->HasAttribute("\\NonExistent");
            folder.setAside = HasAnyOf(*list, setAsideUses);
            anyMarked = anyMarked || HasAnyOf(*list, specialUses);
            byName.insert(list->mailbox, folders.size());
            folders.append(folder);
        } else if (const auto status = ImapResponse::StatusData(line)) {
            if (const auto index = byName.constFind(status->mailbox); index != byName.cend()) {
                folders[*index].messages = status->messages;
                folders[*index].unseen = status->unseen;
            }
        }
    }
    if (!anyMarked) {
        for (ImapFolder& folder : folders)
            folder.setAside = HasSetAsideName(folder);
    }
    return folders;
}

// Whether a refused STATUS says the folder is not there (or not for this user), rather than a
// passing trouble of the server's.
bool SaysMissing(QByteArrayView completion) {
    const auto code = ImapResponse::ResponseCode(completion);
    return !code || code->name == "NONEXISTENT" || code->name == "NOPERM" ||
           code->name == "TRYCREATE";
}

FolderStatus MissingFolder(const QString& name) {
    FolderStatus status;
    status.name = name;
    status.missing = true;
    return status;
}

ImapCommand FolderStatusCommand(const QByteArray& encoded) {
    ImapCommand status("STATUS");
    status.String(encoded).Atom("(MESSAGES UIDNEXT UIDVALIDITY UNSEEN)");
    return status;
}

// NOTIFY for the selected mailbox's events and the watched folders' news. SELECTED-DELAYED
// holds expunges back while a search's numbers must stay as they are.
ImapCommand NotifyCommand(const QList<QByteArray>& encoded) {
    ImapCommand notify("NOTIFY");
    notify.Atom("SET STATUS (SELECTED-DELAYED (MessageNew MessageExpunge FlagChange)) (MAILBOXES")
        .StringList(encoded)
        .Atom("(MessageNew MessageExpunge FlagChange MailboxName))");
    return notify;
}

} // namespace

QCoro::Task<std::optional<QList<ImapFolder>>> CImapSession::ListFolders() {
    const auto turn = co_await d->TakeTurn(this);
    if (!IsAuthenticated())
        co_return std::nullopt;
    ImapCommand list("LIST");
    list.String("").String("*");
    QByteArrayList options;
    if (d->Has("SPECIAL-USE") && d->Has("LIST-EXTENDED"))
        options << "SPECIAL-USE";
    if (d->Has("LIST-STATUS"))
        options << "STATUS (MESSAGES UNSEEN)";
    if (!options.isEmpty())
        list.Atom("RETURN (" + options.join(' ') + ')');
    if (!co_await SendCommand(list) || d->status != StatusOk)
        co_return std::nullopt;
    co_return FoldersOf(d->replyLines);
}

void CImapSession::WatchFolders(const QStringList& folders) {
    d->watchedNext.clear();
    for (const QString& name : folders)
        d->watchedNext.append({name, EncodeMailboxName(name)});
}

QList<FolderStatus> CImapSession::TakeFolderStatuses() {
    QList<FolderStatus> news = d->folderNews.values();
    d->folderNews.clear();
    return news;
}

bool CImapSession::NotifiesFolders() const {
    return IsConnected() && d->notifySet;
}

QByteArray CImapSession::FolderRequests(bool followUp) {
    if (!std::exchange(d->folderRequestsDue, false))
        return {};
    if (d->watchedNext != d->watched) {
        // Other folders: what was told of the old ones is of no use, and NOTIFY names them.
        d->watched = d->watchedNext;
        d->folderNews.clear();
        d->statusWanted.clear();
        d->unnotified.clear();
        if (std::exchange(d->notifySet, false) && d->watched.isEmpty()) {
            d->notifyTag = d->NextTag();
            return d->notifyTag + " NOTIFY NONE\r\n";
        }
    }
    if (d->watched.isEmpty())
        return {};
    QByteArray out;
    const auto append = [&](const ImapCommand& command) {
        QByteArray tag = d->NextTag();
        out += tag + ' ' + command.Flattened(false) + "\r\n";
        return tag;
    };
    QSet<int> wanted = std::exchange(d->statusWanted, {});
    if (d->UsesNotify() && !d->notifyRefused && !d->notifySet) {
        QList<QByteArray> encoded;
        for (const auto& folder : std::as_const(d->watched))
            encoded.append(folder.encoded);
        d->notifyTag = append(NotifyCommand(encoded));
        d->notifySet = true;
        d->toldSinceNotify.clear();
    } else if (!d->notifySet) {
        for (int i = 0; i < d->watched.size(); ++i)
            wanted.insert(i);
    } else if (!followUp) {
        wanted += d->unnotified;
    }
    QList<int> ordered = wanted.values();
    std::sort(ordered.begin(), ordered.end());
    for (int i : ordered)
        d->statusTags.append({append(FolderStatusCommand(d->watched[i].encoded)), i});
    return out;
}

QCoro::Task<bool> CImapSession::AwaitFolderReplies() {
    for (bool followUp = false;; followUp = true) {
        while (!d->notifyTag.isEmpty() || !d->statusTags.isEmpty()) {
            const QByteArray tag =
                !d->notifyTag.isEmpty() ? d->notifyTag : d->statusTags.constLast().first;
            if (!co_await ReadReply(tag)) {
                NoteLoss();
                co_return false;
            }
        }
        // What the replies left to ask (a refused NOTIFY, folders it does not tell of) is asked
        // at once, once; news that arrives meanwhile waits for the next check.
        if (followUp || d->statusWanted.isEmpty())
            co_return true;
        d->folderRequestsDue = true;
        StartReply();
        if (!Write(FolderRequests(true))) {
            NoteLoss();
            co_return false;
        }
    }
}

bool CImapSession::TakeFolderNews(const ImapResponseLine& response) {
    const QByteArrayView text = response.text;
    if (!ImapResponse::IsUntagged(text)) {
        const QByteArray tag = ImapResponse::FirstToken(text).toByteArray();
        const bool ok = ImapResponse::StatusOf(text) == StatusOk;
        if (!d->notifyTag.isEmpty() && tag == d->notifyTag) {
            d->notifyTag.clear();
            if (!d->notifySet)
                return true; // NOTIFY NONE
            if (!ok) {
                d->notifySet = false;
                d->notifyRefused = true;
                for (int i = 0; i < d->watched.size(); ++i)
                    d->statusWanted.insert(i);
                return true;
            }
            // Its STATUS option tells of every folder it covers. One it leaves out is missing,
            // or a name the server's NOTIFY does not match (Dovecot 2.3 matches none outside
            // ASCII): STATUS tells which, now and at every check.
            for (int i = 0; i < d->watched.size(); ++i) {
                if (!d->toldSinceNotify.contains(i))
                    d->unnotified.insert(i);
            }
            d->statusWanted += d->unnotified;
            return true;
        }
        const auto awaited =
            std::find_if(d->statusTags.cbegin(), d->statusTags.cend(),
                         [&](const std::pair<QByteArray, int>& sent) { return sent.first == tag; });
        if (awaited == d->statusTags.cend())
            return false;
        const int i = awaited->second;
        d->statusTags.erase(awaited);
        if (!ok && ImapResponse::StatusOf(text) == StatusNo && SaysMissing(text)) {
            d->folderNews[i] = MissingFolder(d->watched[i].name);
            ++d->folderReports;
        }
        return true;
    }
    const auto status = ImapResponse::StatusData(response);
    const auto list = status ? std::nullopt : ImapResponse::ListData(response);
    const QByteArray* mailbox = status ? &status->mailbox : list ? &list->mailbox : nullptr;
    if (!mailbox)
        return false;
    const auto watched = std::find_if(d->watched.cbegin(), d->watched.cend(), [&](const auto& w) {
        const bool inbox = w.encoded.compare("INBOX", Qt::CaseInsensitive) == 0;
        // Some servers write names in UTF-8 where they should not.
        return inbox ? mailbox->compare("INBOX", Qt::CaseInsensitive) == 0
                     : w.encoded == *mailbox || w.name.toUtf8() == *mailbox;
    });
    if (watched == d->watched.cend())
        return false;
    const int i = int(watched - d->watched.cbegin());
    ++d->folderReports;
    FolderStatus& news = d->folderNews[i];
    news.name = watched->name;
    if (list) {
        // NOTIFY's MailboxName: the folder went, or came (its STATUS is asked for).
        const bool gone = list->HasAttribute("\\NonExistent");
        news = gone ? MissingFolder(watched->name) : FolderStatus{};
        news.name = watched->name;
        if (!gone && d->notifySet)
            d->statusWanted.insert(i);
        return true;
    }
    news.missing = false;
    if (status->messages)
        news.messages = status->messages;
    if (status->uidNext)
        news.uidNext = status->uidNext;
    if (status->uidValidity)
        news.uidValidity = status->uidValidity;
    if (status->unseen)
        news.unseen = status->unseen;
    d->toldSinceNotify.insert(i);
    // A notification of new or expunged mail that leaves out the unseen count cannot tell
    // whether mail arrived: the next check asks.
    if (d->notifySet && !status->unseen && (status->messages || status->uidNext))
        d->statusWanted.insert(i);
    return true;
}
