/*
 * Gives each profiled object a measuring helper from the back-end factory and forwards the
 * profiling calls to it. The helper may be null, so its use is guarded, and the begin and end
 * calls also need the object's own flag.
 */
#include <QuenvarGraphics/core/Profilable.h>

#include <QuenvarGraphics/core/FactoryManager.h>

namespace qvGraphics
{
    ProfilableClass::ProfilableClass() : _profilingHelper(createThroughFactory(&DataAllocator::createProfilingHelper)) {}

    // The flag is copied, but the source's callback and choice of measurements stay with its own
    // helper.
    ProfilableClass::ProfilableClass(const ProfilableClass& other)
    : _profilingHelper(createThroughFactory(&DataAllocator::createProfilingHelper))
    , _hasToProfile(other._hasToProfile)
    {
    }

    ProfilableClass& ProfilableClass::operator=(const ProfilableClass& other)
    {
        // The helper pointer is left as it is: copying it would leak this one and delete the other
        // twice.
        _hasToProfile = other._hasToProfile;
        return *this;
    }

    ProfilableClass::~ProfilableClass() { delete _profilingHelper; }

    void ProfilableClass::prepareProfiling()
    {
        if (_hasToProfile && _profilingHelper != nullptr)
            _profilingHelper->beginMeasure();
    }

    void ProfilableClass::endProfiling()
    {
        if (_hasToProfile && _profilingHelper != nullptr)
            _profilingHelper->endMeasure();
    }

    void ProfilableClass::setHasToProfile(bool hasToProfile, ProfilingHelper::InfosCallback callback)
    {
        _hasToProfile = hasToProfile;
        if (_profilingHelper != nullptr)
            _profilingHelper->setInfosCallback(callback);
    }

    void ProfilableClass::setDataToProfile(bool value, ProfilableData data)
    {
        if (_profilingHelper == nullptr)
            return;
        if (data == GPU_TIME)
            _profilingHelper->setGpuTimeProfilingActivated(value);
        else if (data == STATISTICS)
            _profilingHelper->setStatisticsProfilingActivated(value);
    }

    ProfilingInfosHolder* ProfilableClass::getLastProfiledData()
    {
        // The result points into the helper, so it must not be kept beyond this object's life.
        return _profilingHelper != nullptr ? _profilingHelper->getLastComputedInfos() : nullptr;
    }
}
