/*
 * Gives samplers their text form, on top of the abstract accessors that a back-end implements. The
 * string getters and setters pass through StructToString, and the export and import pair uses them
 * to write and read a declaration node. Export writes each setting, while import resets the
 * description and then applies the members it finds with the expected type. Everything goes
 * through the virtual accessors, so this code never sees how a back-end stores its settings.
 */
#include <QuenvarGraphics/resources/Sampler.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/StructToString.h>

namespace qvGraphics
{
    // Replaces the unknown type that Resource starts with, so that code holding only a Resource
    // can tell what it is.
    Sampler::Sampler() { _resourceType = SAMPLER; }

    qvMemory::StringView Sampler::getFilteringAsString() const { return StructToString::getFilteringString(getFilter()); }
    qvMemory::StringView Sampler::getAddressModeUAsString() const { return StructToString::getAddressModeString(getAddressModeU()); }
    qvMemory::StringView Sampler::getAddressModeVAsString() const { return StructToString::getAddressModeString(getAddressModeV()); }
    qvMemory::StringView Sampler::getAddressModeWAsString() const { return StructToString::getAddressModeString(getAddressModeW()); }
    qvMemory::StringView Sampler::getComparisonFuncAsString() const
    {
        return StructToString::getComparisonFuncString(getComparisonFunc());
    }

    // The StructToString functions named getString... go from text to enumeration value; those
    // ending in String go the other way.
    void Sampler::setFilterMethodFromString(const qvMemory::StringView& name) { setFilter(StructToString::getStringFiltering(name)); }
    void Sampler::setAddressModeUFromString(const qvMemory::StringView& name) { setAddressModeU(StructToString::getStringAddressMode(name)); }
    void Sampler::setAddressModeVFromString(const qvMemory::StringView& name) { setAddressModeV(StructToString::getStringAddressMode(name)); }
    void Sampler::setAddressModeWFromString(const qvMemory::StringView& name) { setAddressModeW(StructToString::getStringAddressMode(name)); }
    void Sampler::setComparisonFuncFromString(const qvMemory::StringView& name)
    {
        setComparisonFunc(StructToString::getStringComparisonFunc(name));
    }

    void Sampler::exportClassToTree(qvExport::Node* node)
    {
        // importClassFromTree does not read the name back, so the name has to be set by whoever
        // creates the sampler.
        node->addMember("name")->setAsString(getResourceName());
        node->addMember("filtering")->setAsString(getFilteringAsString());
        node->addMember("addressU")->setAsString(getAddressModeUAsString());
        node->addMember("addressV")->setAsString(getAddressModeVAsString());
        node->addMember("addressW")->setAsString(getAddressModeWAsString());
        node->addMember("maxAnisotropy")->setAsInt(static_cast<int>(getMaxAnisotropy()));
        node->addMember("minLodLevel")->setAsFloat(getMinLod());
        node->addMember("maxLodLevel")->setAsFloat(getMaxLod());
        node->addMember("mipBias")->setAsFloat(getMipLodBias());
        const float border[4] = {getBorderColorR(), getBorderColorG(), getBorderColorB(), getBorderColorA()};
        // The four components share one string, in the order red, green, blue, alpha, which the
        // import relies on.
        node->addMember("borderColor")->setAsString(declaration::formatFloats(border, 4));
        node->addMember("comparisonFunc")->setAsString(getComparisonFuncAsString());
    }

    void Sampler::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // Has to come first, as it overwrites every setting, including those that the lines below
        // would have read.
        setDefaultDescription();
        if (qvExport::Node* member = stringMember(node, "filtering"))
            setFilterMethodFromString(member->getValueAsString());
        if (qvExport::Node* member = stringMember(node, "addressU"))
            setAddressModeUFromString(member->getValueAsString());
        if (qvExport::Node* member = stringMember(node, "addressV"))
            setAddressModeVFromString(member->getValueAsString());
        if (qvExport::Node* member = stringMember(node, "addressW"))
            setAddressModeWFromString(member->getValueAsString());
        if (qvExport::Node* member = numberMember(node, "maxAnisotropy"))
            setMaxAnisotropy(static_cast<unsigned int>(member->getValueAsInt()));
        // setLod takes both bounds, so each of the two members passes the current value of the
        // other one. With minLodLevel 2 and maxLodLevel 5, the first call sets 2 and the default
        // maximum, and the second reads 2 back and sets 2 and 5. A node giving just one of them
        // keeps the default for the other.
        if (qvExport::Node* member = numberMember(node, "minLodLevel"))
            setLod(member->getValueAsFloat(), getMaxLod());
        if (qvExport::Node* member = numberMember(node, "maxLodLevel"))
            setLod(getMinLod(), member->getValueAsFloat());
        if (qvExport::Node* member = numberMember(node, "mipBias"))
            setMipLodBias(member->getValueAsFloat());
        if (qvExport::Node* member = stringMember(node, "borderColor"))
        {
            float color[4];
            parseFloats(member->getValueAsString(), color, 4);
            setBorderColor(color[0], color[1], color[2], color[3]);
        }
        if (qvExport::Node* member = stringMember(node, "comparisonFunc"))
            setComparisonFuncFromString(member->getValueAsString());
    }
}
