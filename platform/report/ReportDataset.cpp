/*
 * Moves a row counter in step with the cursor requests passed to the host.
 */
#include "ReportDataset.h"

namespace k4::report {

void UserDataset::first() {
    m_recNo = 0;
    m_requests.first();
}

void UserDataset::next() {
    ++m_recNo;
    m_requests.next();
}

void UserDataset::prior() {
    // At row 0 the counter stays, but the host still gets the request.
    if (m_recNo > 0)
        --m_recNo;
    m_requests.prior();
}

} // namespace k4::report
