#pragma once

// What the pages of the maintenance window (chamber tabs, stages, further
// treatments, sample, remarks) need of the window while it runs: the ids of
// the maintenance shown, its state flags, the save gate and the customer
// lock. The pages include this, never the window.

namespace k4::maintenance {

class MaintenanceWindowContext {
public:
    // The WrtID of the maintenance shown; 0 while none is (a load that stopped shows none).
    virtual int shownMaintenanceId() const = 0;
    // The AnlID and KundenID of the maintenance shown; 0 while none is loaded.
    virtual int shownPlantId() const = 0;
    virtual int shownCustomerId() const = 0;
    // Another workstation holds the customer, or the load stopped: nothing is written.
    virtual bool isReadOnly() const = 0;
    // A maintenance is being filled into the window.
    virtual bool isLoading() const = 0;
    virtual void setLoading(bool loading) = 0;
    // The save gate and the save of the maintenance shown, as the window's own
    // commands run them. false: refused or failed; the user has been told.
    virtual bool saveShown() = 0;
    // The window holds the customer's lock for the maintenance shown.
    virtual bool holdsCustomerLock() const = 0;

protected:
    ~MaintenanceWindowContext() = default;
};

// Sets the loading flag for the lifetime of the object and restores it after.
class MaintenanceLoadingScope {
public:
    explicit MaintenanceLoadingScope(MaintenanceWindowContext& context)
        : m_context(context)
        , m_before(context.isLoading()) {
        m_context.setLoading(true);
    }
    ~MaintenanceLoadingScope() { m_context.setLoading(m_before); }
    MaintenanceLoadingScope(const MaintenanceLoadingScope&) = delete;
    MaintenanceLoadingScope& operator=(const MaintenanceLoadingScope&) = delete;

private:
    MaintenanceWindowContext& m_context;
    bool m_before;
};

} // namespace k4::maintenance
