#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

struct CAppSettings;
struct CMailConfig;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QTimeEdit;

// Moves values between a page's members and its controls in one direction: into the
// controls, or (saveAndValidate) back into the members. A number field whose text is not a
// whole number stops the exchange: the user is told, the field gets the focus and the
// remaining fields are left alone.
class CDataExchange {
public:
    CDataExchange(QWidget* page, bool saveAndValidate);

    void Text(QLineEdit* edit, QString& value);
    void Check(QAbstractButton* box, int& value);
    // The index of the entry chosen; an index the box does not have shows its first entry.
    void Choice(QComboBox* box, int& index);
    // fieldName names the field in the message, e.g. "Port".
    void Integer(QLineEdit* edit, int& value, const QString& fieldName);
    // A time of day kept as "HH:mm"; one that does not read so shows as midnight. Showing it
    // tells nobody of a change: only the user's edits do.
    void Time(QTimeEdit* edit, QString& value);
    // Bits of a number, one box each, the first box the lowest bit.
    void Bits(const QList<QAbstractButton*>& boxes, int& value);

    bool IsSaving() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_bFailed; }

private:
    QWidget* m_page;
    const bool m_bSaveAndValidate;
    bool m_bFailed = false;
};

// A page of the options sheet. The sheet drives it like a property page: the page is
// created (OnInitDialog) the first time it becomes active; its members go into its controls
// each time it becomes active and come back when it stops being active and before the sheet
// applies; OK and Apply call OnOK of every created page. A page holds its values in members:
// Fill puts a configuration and the program-wide values into the members it shows, Collect
// gives them back; neither touches the controls.
class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& title);

    bool IsCreated() const { return m_bCreated; }
    bool IsModified() const { return m_bModified; }
    // Marks the page as changed by the user (the sheet's Apply becomes available).
    void SetModified(bool modified = true);

    // Sheet side of the page protocol.
    void OnSetActive();
    bool OnKillActive();
    // OK and Apply: asks the sheet to store all pages under the name in the configuration
    // page's name box (applyRequested).
    void OnOK();

    virtual void Fill(const CMailConfig& config, const CAppSettings& settings) = 0;
    virtual void Collect(CMailConfig& config, CAppSettings& settings) const = 0;

    // false when a field was refused (the user has been told).
    bool UpdateData(bool saveAndValidate);

signals:
    void modifiedChanged();
    void applyRequested();

protected:
    // Names a control, so that it can be found by its role.
    template <typename T> static T* Named(const char* name, T* control) {
        control->setObjectName(QLatin1String(name));
        return control;
    }

    virtual void OnInitDialog() {}
    virtual void DoDataExchange(CDataExchange& dx) = 0;

    // A Browse button: keeps what was typed so far, opens a non-blocking Open-file dialog in
    // the folder of member's path (the home folder when there is none) and, when the user picks a
    // file (which need not exist), puts its full path into member and shows it. A pick marks the
    // page modified when marksModified is set. Cancel changes nothing.
    void BrowseInto(QString& member, const QString& title, const QStringList& filters,
                    bool marksModified);

private:
    bool m_bCreated = false;
    bool m_bModified = false;
};
