/*
 * Turns the argument list into a configuration name, one argument at a time. ParseParam remembers
 * the last flag, so a name is recognised by the flag that came before it.
 */
#include "app/CommandLineInfo.h"

void CNotifierCommandLineInfo::ParseParam(const QString& text, bool isFlag, bool isLast) {
    if (isFlag) {
        m_strLastFlag = text;
    } else if (m_strLastFlag == QLatin1String("c") || m_strLastFlag == QLatin1String("C")) {
        m_strConfigName.clear();
        qsizetype i = text.startsWith(QLatin1Char('"')) ? 1 : 0;
        // A quote ends the name: "Work"x gives Work.
        for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
            m_bConfigGiven = true;
            if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
                m_strConfigName.append(text[i]);
        }
    }
    // An empty name after the flag leaves m_bConfigGiven false, so Default returns here.
    if (isLast && !m_bConfigGiven)
        m_strConfigName = QStringLiteral("Default");
}

void ParseCommandLine(CNotifierCommandLineInfo& info, const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool isFlag =
            argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'));
        info.ParseParam(isFlag ? argument.mid(1) : argument, isFlag, i == arguments.size() - 1);
    }
}
