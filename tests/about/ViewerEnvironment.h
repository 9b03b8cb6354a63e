#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <optional>

// Makes the desktop look as if it had no program for web pages, for as long as it lives: the
// XDG folders point at an empty folder and no BROWSER is set. Set() then adds what a test
// wants the desktop to have. The process's environment is restored afterwards.
class ViewerEnvironment {
public:
    ViewerEnvironment() {
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            Set(name, QFile::encodeName(m_empty.path()));
        for (const char* name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
            Unset(name);
    }
    ~ViewerEnvironment() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }
    ViewerEnvironment(const ViewerEnvironment&) = delete;
    ViewerEnvironment& operator=(const ViewerEnvironment&) = delete;

    void Set(const QByteArray& name, const QByteArray& value) {
        Save(name);
        qputenv(name.constData(), value);
    }
    void Unset(const QByteArray& name) {
        Save(name);
        qunsetenv(name.constData());
    }
    // A folder of the test's own, removed with it.
    QString Folder() const { return m_own.path(); }

private:
    void Save(const QByteArray& name) {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name.constData())
                                     ? std::optional(qgetenv(name.constData()))
                                     : std::nullopt);
    }

    QTemporaryDir m_empty;
    QTemporaryDir m_own;
    QMap<QByteArray, std::optional<QByteArray>> m_saved; // nullopt: was not set
};
