/*
 * Answers dialog calls from queues that a test fills beforehand. A question is recorded or counted
 * first and then takes the front answer of its queue; an empty queue adds a test failure and
 * yields the cancelling answer, so the calling code still gets a result. Shell and process calls
 * have no queue and return a preset result. The scoped object swaps such an instance into the
 * installed services and later swaps the earlier one back.
 */
#include "ScriptedServices.h"

#include <gtest/gtest.h>

namespace k4::test {

namespace {

// An empty queue gives nullopt, which is distinct from a queued false or empty string: those count
// as answers.
template <typename T> std::optional<T> take(std::deque<T>& queue) {
    if (queue.empty())
        return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

int ScriptedServices::showDialog(const sys::DialogRequest& request) {
    dialogs.push_back(request);
    if (auto answer = take(dialogAnswers))
        return *answer;
    ADD_FAILURE() << "unexpected dialog: " << request.caption.toStdString() << " / "
                  << request.text.toStdString();
    return sys::kDialogThird;
}

QStringList ScriptedServices::dialogCaptions() const {
    QStringList captions;
    for (const auto& dialog : dialogs)
        captions << dialog.caption;
    return captions;
}

int ScriptedServices::messageBox(const sys::MessageBoxRequest& request) {
    messageBoxes.push_back(request);
    // The hook is cleared before it runs, so a box opened inside it does not start it again. That
    // nested box takes the front answer, the outer box the next one.
    if (const std::function<void()> meanwhile = std::exchange(whileMessageBoxOpen, nullptr))
        meanwhile();
    if (auto answer = take(messageBoxAnswers))
        return *answer;
    ADD_FAILURE() << "unexpected message box: " << request.title.toStdString() << " / "
                  << request.text.toStdString();
    return 0x00400000; // QMessageBox::Cancel
}

QString ScriptedServices::nextFile(const sys::FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (auto answer = take(fileAnswers))
        return *answer;
    ADD_FAILURE() << "unexpected file dialog: " << request.caption.toStdString();
    return {};
}

QString ScriptedServices::openFileName(const sys::FileDialogRequest& request) {
    return nextFile(request);
}

QString ScriptedServices::saveFileName(const sys::FileDialogRequest& request) {
    return nextFile(request);
}

QString ScriptedServices::existingFolder(const sys::FileDialogRequest& request) {
    return nextFile(request);
}

bool ScriptedServices::printDialog(QPrinter& printer, QWidget*) {
    ++printDialogs;
    // Runs even when the queued answer is false, and stays set for later dialogs.
    if (printerSetup)
        printerSetup(printer);
    if (auto answer = take(printAnswers))
        return *answer;
    ADD_FAILURE() << "unexpected print dialog";
    return false;
}

bool ScriptedServices::pageSetupDialog(QPrinter& printer, QWidget* parent) {
    return printDialog(printer, parent);
}

int ScriptedServices::shellOpen(const QString& target) {
    shellOpened.push_back(target);
    return shellResult;
}

bool ScriptedServices::startProcess(const QString& program, const QStringList& arguments) {
    processes.emplace_back(program, arguments);
    return processResult;
}

ScopedScriptedServices::ScopedScriptedServices() {
    auto services = std::make_unique<ScriptedServices>();
    // Taken before the move, which leaves the local pointer null.
    m_services = services.get();
    m_previous = sys::installServices(std::move(services));
}

ScopedScriptedServices::~ScopedScriptedServices() {
    sys::installServices(std::move(m_previous));
}

} // namespace k4::test
