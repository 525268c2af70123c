#pragma once

#include <QuenvarGraphics/core/GlobalTimer.h>
#include <QuenvarGraphics/resources/ShaderMemorySlot.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    class Camera;
    class ShaderPassCustomSlot;
    class Texture;

    // The payload of a time slot: the period it was given and the timer that wraps at it.
    struct ShaderPassTimeData
    {
        float moduloMs;
        GlobalTimer timer;
    };

    // One value of a constant buffer: a constant, a camera or target property read when the buffer is filled,
    // a timer, or a user hook. Its kind fixes how many bytes it takes in the buffer.
    class QV_GRAPHICS_API ShaderPassMemorySlot : public ShaderMemorySlot
    {
    public:
        enum DATA_TYPE : unsigned int
        {
            UNKNOWN = 0,
            VECTOR = 1,
            MATRIX = 2,
            CAM_CORNERS_WORLD = 3,
            CAM_CORNERS_VIEW = 4,
            TARGET_SIZE = 5,
            PROJECTION_PARAMETERS = 6,
            TEXTURE_SIZE = 7,
            VIEW_MATRIX = 8,
            VIEW_MATRIX_INV = 9,
            PROJECTION_MATRIX = 10,
            PROJECTION_MATRIX_INV = 11,
            CAMERA_POSITION = 12,
            CAMERA_DIRECTION_WORLD = 13,
            TIME = 14,
            CUSTOM = 15
        };

        ShaderPassMemorySlot();
        ~ShaderPassMemorySlot() override;

        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        // "unknwon" for an untyped slot, as declarations have always spelt it.
        qvMemory::StringView getDataTypeAsString() const override;
        virtual unsigned int getDataSize() const { return _dataSize; }

        // Setting the kind a slot already has only refreshes its payload.
        void setFromVector(const qvMaths::Vector& value);
        void setFromMatrix(const qvMaths::Matrix& value);
        // A null camera stands for the active render camera at fill time.
        void setAsCamCornersWorld(Camera* camera);
        void setAsCamCornersView(Camera* camera);
        void setAsTargetSize();
        void setAsProjectionParameters(Camera* camera);
        void setAsTextureSize(Texture* texture);
        void setAsViewMatrix(Camera* camera);
        void setAsViewMatrixInv(Camera* camera);
        void setAsProjectionMatrix(Camera* camera);
        void setAsProjectionMatrixInv(Camera* camera);
        void setAsCameraPosition(Camera* camera);
        void setAsCameraDirectionWorld(Camera* camera);
        // The timer wraps at moduloMs milliseconds (at 1 for 0).
        void setAsTime(unsigned int moduloMs);
        // Takes the hook over; the slot takes its size from it now.
        void setAsCustom(ShaderPassCustomSlot* hook);

        DATA_TYPE getType() const { return _type; }
        // The payload: the vector, matrix, camera, texture, ShaderPassTimeData or hook, by kind.
        void* getData() const { return _data; }
        qvMaths::Vector* getDataAsVector() const { return static_cast<qvMaths::Vector*>(_data); }
        qvMaths::Matrix* getDataAsMatrix() const { return static_cast<qvMaths::Matrix*>(_data); }

        // Writes the value the kind supplies, getDataSize() bytes, as the back-ends upload it.
        void fillDataBuffer(void* destination);

        // The camera or texture the slot reads is going away: the slot reads the fallback from now on.
        void forgetObject(const void* object);

    private:
        void _deleteData();
        // Makes the slot of the kind with a fresh payload unless it already is of that kind.
        bool _becomes(DATA_TYPE type);
        void _setPointer(DATA_TYPE type, void* object);

        void* _data = nullptr;
        unsigned int _dataSize = 0;
        DATA_TYPE _type = UNKNOWN;
    };
}
