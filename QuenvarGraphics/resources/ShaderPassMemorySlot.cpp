/*
 * Turns a slot's kind into bytes for a constant buffer, and into a declaration tree and back. One
 * table gives each kind its name, size and value source, and filling, freeing, exporting and
 * importing branch on that source instead of on the kind. The setters move a slot between kinds by
 * freeing the old payload first, so the type, the untyped data pointer and the size have to change
 * together. Vectors, matrices, time data and hooks are owned by the slot, whereas cameras and
 * textures are borrowed and must be dropped through forgetObject before they die.
 */
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderSlotValues.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMaths/Quaternion.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qvGraphics
{
    namespace
    {
        using slotValues::writeFloats;
        using slotValues::writeMatrix;
        using slotValues::writeVectors;

        // Where a kind's value comes from when the buffer is filled.
        enum VALUE_SOURCE
        {
            FROM_NOTHING,
            FROM_VECTOR,
            FROM_MATRIX,
            // The data pointer may be null here, in which case the active render camera is looked
            // up at each fill.
            FROM_CAMERA,
            // A borrowed texture, or null, which fills as zeros.
            FROM_TEXTURE,
            // Has no payload: the data pointer stays null and the target is looked up at each
            // fill.
            FROM_ACTIVE_TARGET,
            FROM_TIMER,
            // The hook writes the bytes itself and also decides how many there are.
            FROM_HOOK
        };

        using CameraValue = void (*)(Camera& camera, unsigned char* destination);

        // The corners go out in the order the camera returns them, 16 bytes each, which makes up
        // the 64 bytes the table gives this kind.
        void writeCornersWorld(Camera& camera, unsigned char* destination)
        {
            qvMaths::Vector corners[4];
            camera.getFrustumCornersDirectionsWorld(corners[0], corners[1], corners[2], corners[3]);
            writeVectors(destination, corners, 4);
        }

        void writeCornersView(Camera& camera, unsigned char* destination)
        {
            qvMaths::Vector corners[4];
            camera.getFrustumCornersDirectionsView(corners[0], corners[1], corners[2], corners[3]);
            writeVectors(destination, corners, 4);
        }

        // What the pixel stage needs to turn a stored depth back into a view distance.
        void writeProjectionParameters(Camera& camera, unsigned char* destination)
        {
            // With near 1 and far 101 the range is 100 and the values are 1.01, -0.01, 1 and 101.
            // A shader computing second / (depth - first) gets -0.01 / -0.01 = 1 at depth 1 and
            // -0.01 / -1.01 = 1/101 at depth 0, that is, the view distance as a fraction of the
            // far plane.
            const float nearPlane = camera.getNear();
            const float farPlane = camera.getFar();
            const float range = farPlane - nearPlane;
            const float values[4] = {farPlane / range, -(farPlane * nearPlane) / range / farPlane, nearPlane, farPlane};
            writeFloats(destination, values, 4);
        }

        void writeViewMatrix(Camera& camera, unsigned char* destination)
        {
            writeMatrix(destination, camera.getViewMatrix());
        }

        void writeViewMatrixInv(Camera& camera, unsigned char* destination)
        {
            // The inverse is worked out again at every fill and not kept, so it follows a camera
            // that moves between fills.
            writeMatrix(destination, camera.getViewMatrix().getInverseMat4());
        }

        void writeProjectionMatrix(Camera& camera, unsigned char* destination)
        {
            writeMatrix(destination, camera.getProjectionMatrix());
        }

        void writeProjectionMatrixInv(Camera& camera, unsigned char* destination)
        {
            writeMatrix(destination, camera.getProjectionMatrix().getInverseMat4());
        }

        void writeCameraPosition(Camera& camera, unsigned char* destination)
        {
            const qvMaths::Vector position = camera.getAbsoluteTransform().getPositionComponent();
            writeVectors(destination, &position, 1);
        }

        void writeCameraDirection(Camera& camera, unsigned char* destination)
        {
            // The direction is the camera's local +Z axis turned by its absolute orientation, so
            // the camera's position has no part in it.
            const qvMaths::Quaternion orientation(camera.getAbsoluteTransform().getOrientationComponent());
            const qvMaths::Vector rotated = orientation.transform(qvMaths::Vector(0.f, 0.f, 1.f, 0.f));
            // A direction: the rotation's w is of no meaning here.
            const qvMaths::Vector direction(rotated.x, rotated.y, rotated.z, 0.f);
            writeVectors(destination, &direction, 1);
        }

        // One row of the table. The name is both what export writes and what import looks for, so
        // changing one makes existing declarations unreadable. The camera function has to be set
        // in each row whose source is FROM_CAMERA, because filling calls it without a check.
        struct PassSlotKind
        {
            const char* name;
            unsigned int size;
            VALUE_SOURCE source;
            CameraValue cameraValue;
        };

        // By DATA_TYPE value.
        constexpr PassSlotKind passSlotKinds[] = {
            {"unknwon", 0, FROM_NOTHING, nullptr},
            {"vector", 16, FROM_VECTOR, nullptr},
            {"matrix", 64, FROM_MATRIX, nullptr},
            {"camCornersWorld", 64, FROM_CAMERA, writeCornersWorld},
            {"camCornersView", 64, FROM_CAMERA, writeCornersView},
            {"targetSize", 16, FROM_ACTIVE_TARGET, nullptr},
            {"projectionParams", 16, FROM_CAMERA, writeProjectionParameters},
            {"textureSize", 16, FROM_TEXTURE, nullptr},
            {"viewMatrix", 64, FROM_CAMERA, writeViewMatrix},
            {"viewMatrixInv", 64, FROM_CAMERA, writeViewMatrixInv},
            {"projMatrix", 64, FROM_CAMERA, writeProjectionMatrix},
            {"projMatrixInv", 64, FROM_CAMERA, writeProjectionMatrixInv},
            {"camPosition", 16, FROM_CAMERA, writeCameraPosition},
            {"camDirectionWorld", 16, FROM_CAMERA, writeCameraDirection},
            {"time", 16, FROM_TIMER, nullptr},
            {"custom", 0, FROM_HOOK, nullptr},
        };
        // Taken from the table itself, so the bounds checks follow when a row is added. The 16
        // rows match DATA_TYPE values 0 to 15.
        constexpr unsigned int passSlotKindCount = sizeof(passSlotKinds) / sizeof(passSlotKinds[0]);

        // A value past the table's end gets row 0, which has no source and no size, so callers can
        // use the result without checking it.
        const PassSlotKind& kindOf(ShaderPassMemorySlot::DATA_TYPE type)
        {
            return passSlotKinds[type < passSlotKindCount ? static_cast<unsigned int>(type) : 0u];
        }

        // Starts at 1 because row 0 is also the answer for a name that matches nothing. The
        // comparison is exact, and an unmatched name is not reported.
        ShaderPassMemorySlot::DATA_TYPE typeNamed(const qvMemory::StringView& name)
        {
            for (unsigned int type = 1; type < passSlotKindCount; ++type)
                if (name == passSlotKinds[type].name)
                    return static_cast<ShaderPassMemorySlot::DATA_TYPE>(type);
            return ShaderPassMemorySlot::UNKNOWN;
        }

        Camera* activeRenderCamera()
        {
            // Asks for the manager without creating it, so a fill with no camera manager yields
            // null, which the caller turns into zeros.
            CameraManager* cameras = CameraManager::getInstanceIfExisting();
            return cameras != nullptr ? cameras->getActiveRenderCam() : nullptr;
        }

        Texture* activeRenderTarget()
        {
            TextureManager* textures = TextureManager::getInstanceIfExisting();
            return textures != nullptr ? textures->getActiveRenderTarget() : nullptr;
        }

        // No texture reads as a texture of no size.
        void writeTextureSize(unsigned char* destination, const Texture* texture)
        {
            // These are signed 32-bit integers, unlike the floats of the other built-in kinds, and
            // the shader has to declare them so. A 1920 by 1080 texture with one layer and one mip
            // gives 1920, 1080, 1, 1.
            int32_t size[4] = {0, 0, 0, 0};
            if (texture != nullptr)
            {
                size[0] = static_cast<int32_t>(texture->getWidth());
                size[1] = static_cast<int32_t>(texture->getHeight());
                size[2] = static_cast<int32_t>(texture->getDepthOrArraySize());
                size[3] = static_cast<int32_t>(texture->getMips());
            }
            std::memcpy(destination, size, sizeof size);
        }

        // The declaration form of constant values: each number in general notation with six significant
        // digits, a comma between numbers and a comma and a space between matrix rows.
        qvMemory::String textOfValues(const float* values, size_t count)
        {
            qvMemory::String text;
            for (size_t i = 0; i < count; ++i)
            {
                // A vector reads "1,0.5,0,1". In a matrix the wider separator comes before indices
                // 4, 8 and 12, as in "1,0,0,0, 0,1,0,0, ...".
                if (i != 0)
                    text += i % 4 == 0 ? ", " : ",";
                // The longest finite result, such as "-3.40282e+38", has 12 characters, so 32
                // leaves ample room. Digits past the sixth are lost, so 0.1234567 is exported as
                // 0.123457.
                char number[32];
                const int size = std::snprintf(number, sizeof number, "%g", static_cast<double>(values[i]));
                text += qvMemory::StringView(number, size > 0 ? static_cast<size_t>(size) : 0);
            }
            return text;
        }
    }

    ShaderPassMemorySlot::ShaderPassMemorySlot() : ShaderMemorySlot("ShaderPassMemorySlot") {}

    ShaderPassMemorySlot::~ShaderPassMemorySlot()
    {
        _deleteData();
    }

    qvMemory::StringView ShaderPassMemorySlot::getDataTypeAsString() const
    {
        return kindOf(_type).name;
    }

    // The payload is held as void*, so the current type is what selects the right destructor. It
    // must run while the type still describes the data, and it leaves an untyped, empty slot that
    // can be deleted again without effect.
    void ShaderPassMemorySlot::_deleteData()
    {
        switch (kindOf(_type).source)
        {
        case FROM_VECTOR:
            delete getDataAsVector();
            break;
        case FROM_MATRIX:
            delete getDataAsMatrix();
            break;
        case FROM_TIMER:
            delete static_cast<ShaderPassTimeData*>(_data);
            break;
        case FROM_HOOK:
            delete static_cast<ShaderPassCustomSlot*>(_data);
            break;
        default:
            // Cameras and textures belong to their managers.
            break;
        }
        _data = nullptr;
        _dataSize = 0;
        _type = UNKNOWN;
    }

    // True means the old payload is gone, the data pointer is null and the caller must supply a
    // payload if the kind needs one. False means the existing payload already has the right type
    // and can be written over in place.
    bool ShaderPassMemorySlot::_becomes(DATA_TYPE type)
    {
        if (_type == type)
            return false;
        // Has to come before the new type is stored, since it reads the old type and then resets
        // all three fields.
        _deleteData();
        _type = type;
        _dataSize = kindOf(type).size;
        return true;
    }

    // For borrowed objects alone. When the kind stays the same the old pointer is simply replaced
    // and not freed, which would leak an owned payload.
    void ShaderPassMemorySlot::_setPointer(DATA_TYPE type, void* object)
    {
        _becomes(type);
        _data = object;
    }

    void ShaderPassMemorySlot::setFromVector(const qvMaths::Vector& value)
    {
        if (_becomes(VECTOR))
            _data = new qvMaths::Vector(value);
        else
            *getDataAsVector() = value;
    }

    void ShaderPassMemorySlot::setFromMatrix(const qvMaths::Matrix& value)
    {
        if (_becomes(MATRIX))
            _data = new qvMaths::Matrix(value);
        else
            *getDataAsMatrix() = value;
    }

    void ShaderPassMemorySlot::setAsCamCornersWorld(Camera* camera) { _setPointer(CAM_CORNERS_WORLD, camera); }
    void ShaderPassMemorySlot::setAsCamCornersView(Camera* camera) { _setPointer(CAM_CORNERS_VIEW, camera); }
    void ShaderPassMemorySlot::setAsTargetSize() { _becomes(TARGET_SIZE); }
    void ShaderPassMemorySlot::setAsProjectionParameters(Camera* camera) { _setPointer(PROJECTION_PARAMETERS, camera); }
    void ShaderPassMemorySlot::setAsTextureSize(Texture* texture) { _setPointer(TEXTURE_SIZE, texture); }
    void ShaderPassMemorySlot::setAsViewMatrix(Camera* camera) { _setPointer(VIEW_MATRIX, camera); }
    void ShaderPassMemorySlot::setAsViewMatrixInv(Camera* camera) { _setPointer(VIEW_MATRIX_INV, camera); }
    void ShaderPassMemorySlot::setAsProjectionMatrix(Camera* camera) { _setPointer(PROJECTION_MATRIX, camera); }
    void ShaderPassMemorySlot::setAsProjectionMatrixInv(Camera* camera) { _setPointer(PROJECTION_MATRIX_INV, camera); }
    void ShaderPassMemorySlot::setAsCameraPosition(Camera* camera) { _setPointer(CAMERA_POSITION, camera); }
    void ShaderPassMemorySlot::setAsCameraDirectionWorld(Camera* camera) { _setPointer(CAMERA_DIRECTION_WORLD, camera); }

    void ShaderPassMemorySlot::setAsTime(unsigned int moduloMs)
    {
        // The zero is a placeholder, as the period is stored just below for new and existing
        // payloads alike. A slot that already is a time slot keeps its timer object.
        if (_becomes(TIME))
            _data = new ShaderPassTimeData{0.f, GlobalTimer()};
        ShaderPassTimeData* time = static_cast<ShaderPassTimeData*>(_data);
        time->moduloMs = static_cast<float>(moduloMs);
        time->timer.setModuloTime(moduloMs);
    }

    // The hook must not be null, because its size is read at once. A different hook held before is
    // deleted, and from here on the slot deletes the new one.
    void ShaderPassMemorySlot::setAsCustom(ShaderPassCustomSlot* hook)
    {
        // Handing the slot the hook it holds must not free it.
        if (_type != CUSTOM || _data != hook)
        {
            _deleteData();
            _type = CUSTOM;
            _data = hook;
        }
        // Read even when the hook is unchanged, so passing the same hook again is the way to
        // refresh the size after it changes.
        _dataSize = hook->getDataByteSize();
    }

    // The destination needs room for getDataSize() bytes. An untyped slot writes nothing, in
    // keeping with its size of 0.
    void ShaderPassMemorySlot::fillDataBuffer(void* destination)
    {
        unsigned char* out = static_cast<unsigned char*>(destination);
        const PassSlotKind& kind = kindOf(_type);
        switch (kind.source)
        {
        case FROM_VECTOR:
            writeVectors(out, getDataAsVector(), 1);
            break;
        case FROM_MATRIX:
            writeMatrix(out, *getDataAsMatrix());
            break;
        case FROM_CAMERA:
        {
            // The fallback is chosen anew at each fill and not stored, so one slot can serve
            // whichever camera is rendering.
            Camera* camera = _data != nullptr ? static_cast<Camera*>(_data) : activeRenderCamera();
            if (camera != nullptr)
                kind.cameraValue(*camera, out);
            else
                std::memset(out, 0, _dataSize);
            break;
        }
        case FROM_TEXTURE:
            writeTextureSize(out, static_cast<const Texture*>(_data));
            break;
        case FROM_ACTIVE_TARGET:
            writeTextureSize(out, activeRenderTarget());
            break;
        case FROM_TIMER:
        {
            ShaderPassTimeData* time = static_cast<ShaderPassTimeData*>(_data);
            // The timer is advanced before its time is read, so each fill sends the time of that
            // fill. The two zeros pad the period and the time to the 16 bytes of the kind.
            time->timer.updateFrameTime();
            const float values[4] = {time->moduloMs, static_cast<float>(time->timer.getCurrentModuloTime()), 0.f, 0.f};
            writeFloats(out, values, 4);
            break;
        }
        case FROM_HOOK:
            // In a ShaderSlotList the next slot begins right after the size the hook reported, so
            // a hook writing more would spill into its neighbour's place.
            static_cast<ShaderPassCustomSlot*>(_data)->fillDataBuffer(out);
            break;
        case FROM_NOTHING:
            break;
        }
    }

    // The kind and size stay as they are, so the buffer layout does not move. A camera slot then
    // follows the active render camera and a texture slot writes zeros, while a hook is passed the
    // object to check its own references.
    void ShaderPassMemorySlot::forgetObject(const void* object)
    {
        const VALUE_SOURCE source = kindOf(_type).source;
        if (source == FROM_CAMERA && objectAddress(static_cast<Camera*>(_data)) == object)
            _data = nullptr;
        else if (source == FROM_TEXTURE && objectAddress(static_cast<Texture*>(_data)) == object)
            _data = nullptr;
        else if (source == FROM_HOOK)
            static_cast<ShaderPassCustomSlot*>(_data)->forgetObject(object);
    }

    void ShaderPassMemorySlot::exportClassToTree(qvExport::Node* node)
    {
        ShaderMemorySlot::exportClassToTree(node);
        node->addMember("dataType")->setAsString(getDataTypeAsString());
        switch (kindOf(_type).source)
        {
        case FROM_VECTOR:
        {
            const qvMaths::Vector& vector = *getDataAsVector();
            const float values[4] = {vector.x, vector.y, vector.z, vector.w};
            node->addMember("values")->setAsString(textOfValues(values, 4));
            break;
        }
        case FROM_MATRIX:
            node->addMember("values")->setAsString(textOfValues(&getDataAsMatrix()->m[0][0], 16));
            break;
        case FROM_CAMERA:
            // Leaving the member out stands for the active render camera, and import reads its
            // absence the same way.
            if (_data != nullptr)
                node->addMember("viewCam")->setAsString(static_cast<Camera*>(_data)->getName());
            break;
        case FROM_TEXTURE:
            if (_data != nullptr)
                node->addMember("texName")->setAsString(static_cast<Texture*>(_data)->getResourceName());
            break;
        case FROM_TIMER:
            node->addMember("moduloMs")->setAsInt(static_cast<int>(static_cast<ShaderPassTimeData*>(_data)->moduloMs));
            break;
        case FROM_HOOK:
            // Just the hook's type name is exported, not its contents, so import can restore no
            // more than a placeholder bearing that name.
            node->addMember("typename")->setAsString(static_cast<ShaderPassCustomSlot*>(_data)->getTypeName());
            break;
        default:
            break;
        }
    }

    void ShaderPassMemorySlot::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        qvExport::Node* dataType = stringMember(node, "dataType");
        // A missing "dataType" and an unrecognised one both end as UNKNOWN, and importing that
        // clears whatever the slot held.
        const DATA_TYPE type = dataType != nullptr ? typeNamed(dataType->getValueAsString()) : UNKNOWN;
        switch (kindOf(type).source)
        {
        case FROM_VECTOR:
        {
            // These zeros are the value when the node has no "values" member.
            float values[4] = {0.f, 0.f, 0.f, 0.f};
            if (qvExport::Node* text = stringMember(node, "values"))
                parseFloatsOver(text->getValueAsString(), values, 4);
            setFromVector(qvMaths::Vector(values[0], values[1], values[2], values[3]));
            break;
        }
        case FROM_MATRIX:
        {
            qvMaths::Matrix matrix;
            if (qvExport::Node* text = stringMember(node, "values"))
                parseFloatsOver(text->getValueAsString(), &matrix.m[0][0], 16);
            setFromMatrix(matrix);
            break;
        }
        case FROM_CAMERA:
        {
            qvExport::Node* name = stringMember(node, "viewCam");
            // One branch serves the nine camera kinds, so the type read is passed straight on. A
            // camera that is named but does not exist yet is created, which lets a declaration be
            // read before its camera.
            _setPointer(type, name != nullptr ? CameraManager::getInstanceRef().createOrRetrieve(name->getValueAsString()) : nullptr);
            break;
        }
        case FROM_TEXTURE:
            if (qvExport::Node* name = stringMember(node, "texName"))
                setAsTextureSize(TextureManager::getInstanceRef().get(name->getValueAsString()));
            break;
        case FROM_ACTIVE_TARGET:
            setAsTargetSize();
            break;
        case FROM_TIMER:
        {
            qvExport::Node* modulo = intMember(node, "moduloMs");
            // Without a stored period the timer gets 1 millisecond.
            setAsTime(modulo != nullptr ? static_cast<unsigned int>(modulo->getValueAsInt()) : 1);
            break;
        }
        case FROM_HOOK:
        {
            // The real hook class cannot be built from its name here, so a dummy keeps the type
            // name, and setAsCustom makes the slot its owner.
            ShaderPassCustomDummySlot* placeholder = new ShaderPassCustomDummySlot();
            if (qvExport::Node* name = stringMember(node, "typename"))
                placeholder->setTypeName(name->getValueAsString());
            setAsCustom(placeholder);
            break;
        }
        case FROM_NOTHING:
            _deleteData();
            break;
        }
    }
}
