#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

// The coroutines one object starts and owns. A QCoro task runs on when nobody holds it, so
// its owner must not go while one of them waits: it ends their waits (it closes its sessions,
// the user's questions are answered) and awaits Drained before it goes. Work whose end the
// owner cannot bring about (a program it started, a request to a web service) is awaited
// through UnlessClosed: once the scope is closed such a wait ends at once, and the work runs
// to its own end by itself, touching nothing of the owner.
class CTaskScope : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs the task as one of the scope's own; its result is not looked at.
    template <typename T> void Start(QCoro::Task<T> task) {
        ++m_nRunning;
        Run(QPointer<CTaskScope>(this), std::move(task));
    }
    bool IsEmpty() const { return m_nRunning == 0; }

    // Ends the waits through UnlessClosed, now and from now on.
    void Close();
    bool IsClosed() const { return m_bClosed; }
    // Resumes once none of the scope's tasks runs.
    QCoro::Task<> Drained();

    // The task's result, or nothing when the scope closes first.
    template <typename T> QCoro::Task<std::optional<T>> UnlessClosed(QCoro::Task<T> task) {
        const auto outcome = std::make_shared<Outcome<T>>();
        Await(QPointer<CTaskScope>(this), std::move(task), outcome);
        while (!outcome->ended && !m_bClosed)
            co_await NextChange();
        co_return std::move(outcome->result);
    }

private:
    template <typename T> struct Outcome {
        std::optional<T> result;
        bool ended = false;
    };

    // Resumes, from the event loop, after the next change: a task has ended, the scope has
    // closed. A waiter of a scope that goes is never resumed.
    struct ChangeAwaiter {
        CTaskScope* scope;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { scope->m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    ChangeAwaiter NextChange() { return {this}; }
    void Changed();
    void ResumeWaiting();

    // The frames of these two hold no pointer to the scope that could dangle.
    template <typename T>
    static QCoro::Task<> Run(QPointer<CTaskScope> scope, QCoro::Task<T> task) {
        co_await task;
        if (scope)
            scope->Ended();
    }
    template <typename T>
    static QCoro::Task<> Await(QPointer<CTaskScope> scope, QCoro::Task<T> task,
                               std::shared_ptr<Outcome<T>> outcome) {
        outcome->result = co_await task;
        outcome->ended = true;
        if (scope)
            scope->Changed();
    }
    void Ended();

    int m_nRunning = 0;
    bool m_bClosed = false;
    std::vector<std::coroutine_handle<>> m_waiting;
    bool m_bResumeQueued = false;
};
