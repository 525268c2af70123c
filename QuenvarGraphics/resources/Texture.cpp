/*
 * Implements the part of a texture that needs no graphics API: the list of CPU data slices, the
 * lifetime of that list and of the source image, and the declaration form. The ways of adding a
 * slice all go through _appendSlice, which creates the list on first use, and differ in who owns
 * the bytes. Sizes left at 0 and missing subresources are completed later by
 * _prepareCpuDataForLoad. Export and import use the same keys, and the _fromFile flag decides
 * whether a source path or a size and format is written.
 */
#include <QuenvarGraphics/resources/Texture.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureSourceImage.h>
#include <QuenvarGraphics/resources/TextureUtils.h>

namespace qvGraphics
{
    namespace
    {
        void logTexture(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "Texture"); }

        // Indexed by TEX_TYPE in exportClassToTree, so the order must follow the enumeration;
        // import compares against the same three texts.
        constexpr const char* texTypeNames[] = {"TEX_2D", "TEX_3D", "TEX_CUBEMAP"};
    }

    Texture::Texture() { _resourceType = TEXTURE; }

    // Virtual dispatch no longer reaches a derived class here, and the qualified call makes that
    // visible: a back-end's override of freeCpuData does not run.
    Texture::~Texture() { Texture::freeCpuData(); }

    void Texture::setResourcePath(const qvMemory::StringView& path)
    {
        Resource::setResourcePath(path);
        // Import passes an empty path to turn a texture that came from a file back into a declared
        // one.
        _fromFile = !path.empty();
    }

    // The slices go first because they may be views into the source image. Both pointers are
    // nulled, so a repeated call, such as the destructor's, does nothing.
    void Texture::freeCpuData()
    {
        _freeSlices();
        delete _sourceImage;
        _sourceImage = nullptr;
    }

    // Kept apart from freeCpuData because the setFromImage methods drop the old slices while
    // keeping the source image object.
    void Texture::_freeSlices()
    {
        delete _cpuData;
        _cpuData = nullptr;
    }

    unsigned int Texture::getCpuSliceCount() const
    {
        return _cpuData != nullptr ? static_cast<unsigned int>(_cpuData->_slices.size()) : 0;
    }

    unsigned int Texture::getNeededMipsForSize() const
    {
        const int width = static_cast<int>(getWidth());
        const int height = static_cast<int>(getHeight());
        const int depth = static_cast<int>(getDepthOrArraySize());
        // The last argument tells whether the third number is an array size rather than a depth.
        return static_cast<unsigned int>(TextureUtils::getNeededMipsForSize(width, height, depth, _texType != TEX_3D));
    }

    // The returned reference points into a vector, so it is valid only until the next append.
    TextureCpuDataSlice& Texture::_appendSlice(unsigned int byteOffset, unsigned int rowByteSize, unsigned int sliceByteSize)
    {
        if (_cpuData == nullptr)
            _cpuData = new TextureCpuDataDescriptor();
        _cpuData->_slices.emplace_back();
        TextureCpuDataSlice& slice = _cpuData->_slices.back();
        slice._byteOffset = byteOffset;
        slice._rowByteSize = rowByteSize;
        slice._sliceByteSize = sliceByteSize;
        return slice;
    }

    // Stores only a view: the caller's memory must stay valid for as long as the slice is in use.
    // A row or slice size of 0 is computed at preparation.
    void Texture::addCpuDataSlice(const qvMemory::BufferView<unsigned char>& data, unsigned int byteOffset,
                                  unsigned int rowByteSize, unsigned int sliceByteSize)
    {
        TextureCpuDataSlice& slice = _appendSlice(byteOffset, rowByteSize, sliceByteSize);
        slice._view = data;
        slice._isView = true;
    }

    void Texture::addCpuDataSliceCopy(const qvMemory::BufferView<unsigned char>& data, unsigned int byteOffset,
                                      unsigned int rowByteSize, unsigned int sliceByteSize)
    {
        // _isView stays false, so getData reads the slice's own buffer.
        _appendSlice(byteOffset, rowByteSize, sliceByteSize)._ownedData = qvMemory::Buffer(data.getData(), data.getSize());
    }

    void Texture::addCpuDataSliceForward(qvMemory::Buffer&& data, unsigned int byteOffset, unsigned int rowByteSize,
                                         unsigned int sliceByteSize)
    {
        _appendSlice(byteOffset, rowByteSize, sliceByteSize)._ownedData = std::move(data);
    }

    void Texture::addCpuDataSliceRelativeToLast(unsigned int byteOffset, unsigned int rowByteSize, unsigned int sliceByteSize)
    {
        if (getCpuSliceCount() == 0)
        {
            logTexture(qvMemory::String("Trying to add a CPU data slice to texture ") + getResourceName() +
                       ", relative to the previous slice. However, there is no slice currently available in memory. Aborting.");
            return;
        }
        // Taken before the append, while back() is still the previous slice, and held by value
        // because the growing vector may move its elements.
        const qvMemory::BufferView<unsigned char> previous = _cpuData->_slices.back().getData();
        TextureCpuDataSlice& slice = _appendSlice(byteOffset, rowByteSize, sliceByteSize);
        slice._view = previous;
        slice._isView = true;
        // Lets preparation fetch the view again from the predecessor and read offset 0 as
        // "directly after it": behind a first slice of 1024 bytes at offset 0, this one starts at
        // 1024.
        slice._sharesPreviousData = true;
    }

    void Texture::setTextureFormatFromString(const qvMemory::StringView& name) { setTextureFormat(StructToString::getStringFormat(name)); }

    void Texture::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        // The range check keeps a value beyond the name table from indexing past its end.
        node->addMember("type")->setAsString(_texType <= TEX_CUBEMAP ? texTypeNames[_texType] : "TEX_2D");
        node->addMember("renderFlag")->setAsString(StructToString::getTexRenderFlagString(_renderFlag));
        node->addMember("gammaCorrect")->setAsBool(_gammaCorrected);
        node->addMember("generateMips")->setAsBool(getGenerateMips());
        node->addMember("mipLevels")->setAsInt(static_cast<int>(getMips()));
        // For a file texture the size and format come from the image, so only its path is stored.
        if (_fromFile)
        {
            node->addMember("source")->setAsString(DeclarationFolder::toStoredSourceFile(getResourcePath()));
            return;
        }
        node->addMember("width")->setAsInt(static_cast<int>(getWidth()));
        node->addMember("height")->setAsInt(static_cast<int>(getHeight()));
        node->addMember("format")->setAsString(StructToString::getFormatString(getTextureFormat()));
    }

    // Keys are optional, and an absent one leaves the current setting alone. The exception is the
    // source: without it the texture stops being a file texture.
    void Texture::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        if (qvExport::Node* member = stringMember(node, "type"))
        {
            const qvMemory::StringView text = member->getValueAsString();
            if (text == "TEX_2D")
                prepareAsTexture2d();
            else if (text == "TEX_3D")
                prepareAsTexture3d();
            else if (text == "TEX_CUBEMAP")
                prepareAsCubemap();
            else
                logTexture(qvMemory::String("'type' set for texture '") + getResourceName() + "' unknown : '" + text +
                           "'. Defaulting to TEX_2D. Valid values are TEX_2D, TEX_3D, TEX_CUBEMAP.");
        }
        if (qvExport::Node* member = stringMember(node, "renderFlag"))
        {
            const qvMemory::StringView text = member->getValueAsString();
            const TEX_RENDER_FLAG flag = StructToString::getStringTexRenderFlag(text);
            // An unknown name still yields some flag, so converting back is the way to detect it:
            // only a real name returns as the same text.
            if (StructToString::getTexRenderFlagString(flag) == text)
                setRenderFlag(flag);
            else
                logTexture(qvMemory::String("'renderFlag' set for texture '") + getResourceName() + "' unknown : '" + text +
                           "'. Defaulting to NO_RENDER. Valid values are NO_RENDER, RENDER_TARGET, DEPTH_RENDER_TARGET.");
        }
        if (qvExport::Node* member = boolMember(node, "gammaCorrect"))
            setGammaCorrected(member->getValueAsBool());
        if (qvExport::Node* member = boolMember(node, "generateMips"))
            setGenerateMips(member->getValueAsBool());
        unsigned int value = 0;
        // 0 is accepted here because it stands for the full chain, whereas width and height start
        // at 1.
        if (sizeMember(node, "mipLevels", 0, maxDeclaredMipLevels, value))
            setMips(value);
        if (qvExport::Node* member = stringMember(node, "format"))
            setTextureFormatFromString(member->getValueAsString());
        if (qvExport::Node* member = stringMember(node, "source"))
        {
            setResourcePath(DeclarationFolder::fromStored(member->getValueAsString()));
            // Width and height are not read when a source is given, since the image supplies them
            // at load.
            return;
        }
        setResourcePath("");
        if (sizeMember(node, "width", 1, maxDeclaredSide, value))
            setWidth(value);
        if (sizeMember(node, "height", 1, maxDeclaredSide, value))
            setHeight(value);
    }
}
