#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace k4::report {

// A cursor over the rows that a master-data band prints and that
// <Name."Field"> reads. value() of a field the dataset does not have
// throws ReportError.
class ReportDataset {
public:
    virtual ~ReportDataset() = default;
    virtual QString name() const = 0;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() = 0;
    virtual QVariant value(const QString& field) = 0;
};

// A dataset answered by the host through five requests, over a range of
// rows that the host sets before preparing.
class UserDataset : public ReportDataset {
public:
    struct Requests {
        std::function<bool()> checkEof;
        std::function<void()> first;
        std::function<void()> next;
        std::function<void()> prior;
        std::function<QVariant(const QString&)> getValue;
    };

    UserDataset(QString userName, Requests requests)
        : m_userName(std::move(userName))
        , m_requests(std::move(requests)) {}

    QString name() const override { return m_userName; }
    void first() override;
    void next() override;
    void prior();
    bool eof() override { return m_requests.checkEof(); }
    QVariant value(const QString& field) override { return m_requests.getValue(field); }

    // The range: from the first row, rangeEndCount rows.
    void setRangeEndCount(int count) { m_rangeEndCount = count; }
    int rangeEndCount() const { return m_rangeEndCount; }
    // 0-based number of the current row within the range.
    int recNo() const { return m_recNo; }

private:
    QString m_userName;
    Requests m_requests;
    int m_rangeEndCount = 0;
    int m_recNo = 0;
};

} // namespace k4::report
