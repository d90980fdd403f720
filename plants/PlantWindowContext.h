#pragma once

// What the sections of the plant window (chambers, maintenance list) need of
// the window while it runs: the plant shown, its state flags and the two
// requests they make of it. The sections include this, never the window.

namespace k4::plants {

class PlantWindowContext {
public:
    // The AnlID of the plant shown; 0 while none is shown.
    virtual int shownPlantId() const = 0;
    // The KundenID of the plant shown; -1 while none is loaded.
    virtual int shownCustomerId() const = 0;
    // Another workstation holds the plant's lock, or its load stopped: nothing is written.
    virtual bool isReadOnly() const = 0;
    // The fields are being filled; change handlers stay silent.
    virtual bool isLoading() const = 0;
    virtual void setLoading(bool loading) = 0;
    // The save gate and the save of the plant shown, as the save button runs
    // them. false: refused or failed; the user has been told.
    virtual bool saveShownPlant() = 0;
    // Reads the plant shown again after the sections changed its rows.
    virtual void reloadShownPlant() = 0;

protected:
    ~PlantWindowContext() = default;
};

// Sets the loading flag for the lifetime of the object and restores it after.
class LoadingScope {
public:
    explicit LoadingScope(PlantWindowContext& context)
        : m_context(context)
        , m_before(context.isLoading()) {
        m_context.setLoading(true);
    }
    ~LoadingScope() { m_context.setLoading(m_before); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    PlantWindowContext& m_context;
    bool m_before;
};

} // namespace k4::plants
