#include "platform/MessageBox.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEvent>
#include <QPointer>

namespace {
// While a box waits for its answer, the program's other windows may open (a new-mail window).
// They cannot be used before the box is answered, so the box goes back on top of them and
// takes the focus again; a window manager would otherwise leave it hidden behind them, and
// the program would look frozen.
class CKeepOnTop : public QObject {
public:
    explicit CKeepOnTop(QWidget* box) : QObject(box), m_box(box) {
        QApplication::instance()->installEventFilter(this);
    }

    void BringForward() {
        m_box->raise();
        m_box->activateWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched != m_box && IsBlockedWindow(watched) &&
            m_box->isVisible())
            QMetaObject::invokeMethod(this, &CKeepOnTop::BringForward, Qt::QueuedConnection);
        return false;
    }

private:
    // A window of the program's own that the box blocks; menus, tips and other boxes are not.
    static bool IsBlockedWindow(QObject* object) {
        if (!object->isWidgetType())
            return false;
        const auto* widget = static_cast<const QWidget*>(object);
        const Qt::WindowType type = widget->windowType();
        return (type == Qt::Window || type == Qt::Dialog) &&
               widget->windowModality() == Qt::NonModal;
    }

    QWidget* m_box;
};
} // namespace

QCoro::Task<QMessageBox::StandardButton> ShowMessageBox(QWidget* parent, QString text,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons,
                                                        QString title) {
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->open();
    (new CKeepOnTop(box))->BringForward();
    // The answer reaches this coroutine through a queued call that dies with the box, so
    // the box is deleted only after the answer has arrived (not on close).
    const int answer = co_await qCoro(box.data(), &QMessageBox::finished);
    if (box)
        box->deleteLater();
    co_return static_cast<QMessageBox::StandardButton>(answer);
}
