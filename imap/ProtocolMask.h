#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Where the masking of what a client sends stands between two pieces of its stream.
struct ClientMaskState {
    enum class Command { Other, Login, Authenticate };

    QByteArray pending;  // a line whose end has not come yet
    QByteArray entry;    // the masked text of the entry being built
    qint64 literal = -1; // bytes of the literal under way still to come; -1: none
    bool literalSecret = false;
    bool inCommand = false; // the line goes on after a literal
    Command command = Command::Other;
    int arguments = 0; // the arguments of the command read so far
    bool sasl = false; // an AUTHENTICATE was sent: its responses follow until the next command
};

// Cuts the next piece of what a client sends to a server into the protocol log's entries, one
// for each line (a literal's bytes go into the entry of the line they stand in), with every
// secret replaced by "***": the password of LOGIN in any form (quoted, atom or literal, whose
// length is masked too), the initial response of AUTHENTICATE and each line the client sends
// after an AUTHENTICATE until its next command. The user name of LOGIN stays. `state` carries
// what one piece leaves to the next; a piece may end anywhere.
QList<QByteArray> MaskClientLines(QByteArrayView bytes, ClientMaskState& state);
