/*
 * Lets scripts decode image bytes, ask for an image's size and encode an image as JPEG. Small free
 * functions adapt the encoder classes to script arguments: bytes come in as a Buffer, are viewed
 * without a copy, and the decoded Image or encoded Buffer goes back by value. Both decoders share
 * decodingLayout, so an image has the same pixel layout whichever of them a script chose. The
 * wrappers then register these functions on user types that must already exist.
 */
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarCalverin/lua/ImageWrappers.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvImagesWrap
        {
            namespace
            {
                using qvImages::Image;

                // The view owns nothing and copies nothing. It is valid while the buffer lives and
                // keeps its storage, which holds here because the callers use it within a single
                // call and do not store it.
                qvMemory::BufferView<unsigned char> bytesOf(const qvMemory::Buffer& buffer)
                {
                    return qvMemory::BufferView<unsigned char>(buffer.getData(), buffer.getSize());
                }

                // Both decoders deliver rows and pixels packed, channels as decoded, in BGR order.
                qvImages::AlignmentDescriptor decodingLayout()
                {
                    qvImages::AlignmentDescriptor layout;
                    // An alignment of 1 leaves no padding at the end of a row: 3 pixels of 3
                    // one-byte channels take 9 bytes, where an alignment of 4 would round the row
                    // up to 12. Code that walks the pixels can rely on width times pixel size.
                    layout.rowAlignment = 1;
                    layout.pixelAlignment = 1;
                    layout.alphaMode = qvImages::ALPHA_MODE_KEEP;
                    layout.convertToRgb = true;
                    // Swaps the order of the colour channels: a pure red pixel of 255, 0, 0 is
                    // stored as 0, 0, 255.
                    layout.rgbOrder = false;
                    return layout;
                }

                // The argument is part of the script's call and not used: mip level 0 is always meant.
                unsigned int width(const Image& image, int) { return image.getWidth(0); }
                unsigned int height(const Image& image, int) { return image.getHeight(0); }

                // Subsampling and quality are fixed here and cannot be set by scripts, so changing
                // them affects all JPEG output made through this binding.
                qvMemory::Buffer encodeJpg(const Image& image)
                {
                    qvImages::JpgCompressionSettings settings;
                    settings.subsampling = 0;
                    settings.quality = 0.92f;
                    return qvImages::JpgEncoder::encode(qvImages::ImageView(image), settings);
                }

                bool canDecodeJpg(const qvMemory::Buffer& data) { return qvImages::JpgEncoder::canDecode(bytesOf(data)); }
                // Does not ask canDecodeJpg first. A script that is unsure of its bytes has to
                // make that call itself.
                Image decodeJpg(const qvMemory::Buffer& data)
                {
                    return qvImages::JpgEncoder::decode(bytesOf(data), decodingLayout());
                }

                // Unlike the JPEG pair, this one and decodeAny leave it to CompositeEncoder to
                // find the format from the bytes, so the script need not know it.
                bool canDecodeAny(const qvMemory::Buffer& data)
                {
                    return qvImages::CompositeEncoder::canDecode(bytesOf(data));
                }
                Image decodeAny(const qvMemory::Buffer& data)
                {
                    return qvImages::CompositeEncoder::decode(bytesOf(data), decodingLayout());
                }
            }

            void ImageWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // freeMethod binds a plain function as a method, with the image the script calls
                // it on as the first argument.
                static const Bindings bindings = {freeMethod("getWidth", &width), freeMethod("getHeight", &height)};
                qvScripts::UserType& type = userType(environment, IMAGE);
                // The decoders' images are handed over owned: the collection frees them.
                registerDestructor<Image>(type);
                registerBindings(type, bindings);
            }

            void JpgEncoderWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = {
                    staticFunction("encode", &encodeJpg),
                    staticFunction("canDecode", &canDecodeJpg),
                    staticFunction("decode", &decodeJpg),
                };
                // The type holds static functions and nothing to construct or free. The same goes
                // for the composite encoder below.
                registerBindings(userType(environment, JPG_ENCODER), bindings);
            }

            void CompositeEncoderWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = {
                    staticFunction("canDecode", &canDecodeAny),
                    staticFunction("decode", &decodeAny),
                };
                registerBindings(userType(environment, COMPOSITE_ENCODER), bindings);
            }
        }
    }
}
