/*
 * Copies an engine sampler into the description used by the panel, and applies an address mode to
 * one chosen axis of either of them. The axis number selects a setter or a member from two
 * parallel tables. The rest ties the sampler kind to its manager and its declaration loader.
 */
#include <qvEditor/states/SamplerKind.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    void SamplerUiData::fillFromEngine(qvGraphics::Sampler* sampler)
    {
        name = sampler->getResourceName();
        filtering = sampler->getFilter();
        addressU = sampler->getAddressModeU();
        addressV = sampler->getAddressModeV();
        addressW = sampler->getAddressModeW();
        maxAnisotropy = sampler->getMaxAnisotropy();
        mipBias = sampler->getMipLodBias();
        minLodLevel = sampler->getMinLod();
        maxLodLevel = sampler->getMaxLod();
        // Packed as r, g, b, a, the order in which the panel's border boxes read the array.
        borderColor = {sampler->getBorderColorR(), sampler->getBorderColorG(), sampler->getBorderColorB(),
                       sampler->getBorderColorA()};
        comparisonFunc = sampler->getComparisonFunc();
    }

    namespace SamplerFields
    {
        namespace
        {
            using AddressSetter = void (S::*)(qvGraphics::TEXTURE_ADDRESS_MODE);
            // Indexed by AxisAddress::axis, so this table and the next must both keep the order U,
            // V, W. Axis 2 picks setAddressModeW here and addressW there.
            constexpr AddressSetter ADDRESS_SETTERS[] = {&S::setAddressModeU, &S::setAddressModeV, &S::setAddressModeW};
            constexpr qvGraphics::TEXTURE_ADDRESS_MODE D::*ADDRESS_MEMBERS[] = {&D::addressU, &D::addressV, &D::addressW};

            // Guards both table lookups: -1 and 3 are refused before they can index past an end.
            bool knownAxis(const AxisAddress& at) { return at.axis >= 0 && at.axis < 3; }
        }

        void AddressMode::set(S& sampler, const Value& value, const AxisAddress& at)
        {
            if (knownAxis(at))
                (sampler.*ADDRESS_SETTERS[at.axis])(Names::getStringAddressMode(value));
        }

        void AddressMode::write(D& description, const Value& value, const AxisAddress& at)
        {
            if (knownAxis(at))
                description.*ADDRESS_MEMBERS[at.axis] = Names::getStringAddressMode(value);
        }
    }

    qvGraphics::SamplerManager* SamplerKind::manager() { return qvGraphics::SamplerManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Sampler> SamplerKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadSamplerDeclaration(path, true);
    }
}
