/*
 * Reads the raw bytes of a value node as whichever number type the caller asks for. Each getter
 * switches on the stored value type, loads the bytes as exactly that type and converts; a node
 * without a number (none, bool or string) gives 0. Integers going to another integer type keep
 * their low bits, while floating values are truncated toward zero and saturated before the cast.
 * The integer getters lean on each other: int passes integers to the ulong getter, which passes
 * all but ulong and floating values to the long getter.
 */
#include <QuenvarExport/Node.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qvExport
{
    namespace
    {
        // The bytes are copied out, not read through a cast pointer, so neither alignment nor
        // aliasing matters. T must be the type that the node's value type names, since nothing
        // here checks it.
        template <class T>
        T loadValue(const unsigned char* storage)
        {
            T value;
            std::memcpy(&value, storage, sizeof(T));
            return value;
        }

        // Truncation toward zero that saturates at the target's range and gives 0 for NaN, so that no
        // stored number makes a conversion undefined.
        template <class T>
        T truncateTo(double value)
        {
            // NaN fails both range tests below and would reach the cast, so it has to be caught
            // first.
            if (std::isnan(value))
                return 0;
            if (value <= static_cast<double>(std::numeric_limits<T>::lowest()))
                return std::numeric_limits<T>::lowest();
            // The upper bound of 64-bit types is not a double: compare against 2^63 or 2^64 exactly.
            if (value >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                return std::numeric_limits<T>::max();
            return static_cast<T>(value);
        }
    }

    // The stored number in the widest form that holds it exactly, as the conversion tables read it.
    long long Node::getValueAsLong() const
    {
        switch (m_valueType)
        {
            case NODE_VALUE_TYPE_INT: return loadValue<int32_t>(m_value);
            case NODE_VALUE_TYPE_UINT: return loadValue<uint32_t>(m_value);
            case NODE_VALUE_TYPE_LONG: return loadValue<int64_t>(m_value);
            // Keeps the bits: 18446744073709551615 becomes -1, and the uint getter still finds the
            // right low 32 bits in it.
            case NODE_VALUE_TYPE_ULONG: return static_cast<long long>(loadValue<uint64_t>(m_value));
            case NODE_VALUE_TYPE_FLOAT: return truncateTo<int64_t>(loadValue<float>(m_value));
            case NODE_VALUE_TYPE_DOUBLE: return truncateTo<int64_t>(loadValue<double>(m_value));
            default: return 0;
        }
    }

    unsigned long long Node::getValueAsUlong() const
    {
        double floating = 0.0;
        switch (m_valueType)
        {
            case NODE_VALUE_TYPE_ULONG: return loadValue<uint64_t>(m_value);
            case NODE_VALUE_TYPE_FLOAT: floating = loadValue<float>(m_value); break;
            case NODE_VALUE_TYPE_DOUBLE: floating = loadValue<double>(m_value); break;
            default: return static_cast<unsigned long long>(getValueAsLong());
        }
        // From 2^63 up the value converts exactly; below, it goes through signed 64 bits.
        if (floating >= 9223372036854775808.0)
            return truncateTo<uint64_t>(floating);
        // NaN ends up here and gives 0; -1.5 becomes -1, then 18446744073709551615.
        return static_cast<unsigned long long>(truncateTo<int64_t>(floating));
    }

    int Node::getValueAsInt() const
    {
        switch (m_valueType)
        {
            // Floating values saturate at the int range: 3e9 gives 2147483647, whereas the uint
            // getter gives 3000000000.
            case NODE_VALUE_TYPE_FLOAT: return truncateTo<int32_t>(loadValue<float>(m_value));
            case NODE_VALUE_TYPE_DOUBLE: return truncateTo<int32_t>(loadValue<double>(m_value));
            // The low 32 bits, reinterpreted as signed: a stored long of 4294967301 gives 5.
            default: return static_cast<int>(static_cast<uint32_t>(getValueAsUlong()));
        }
    }

    unsigned int Node::getValueAsUint() const
    {
        // Floating values go through signed 64 bits, so -1.0 gives 4294967295.
        return static_cast<unsigned int>(static_cast<uint64_t>(getValueAsLong()));
    }

    // Integers that need more than 24 significant bits are rounded: 16777217 becomes 16777216.
    float Node::getValueAsFloat() const
    {
        switch (m_valueType)
        {
            case NODE_VALUE_TYPE_INT: return static_cast<float>(loadValue<int32_t>(m_value));
            case NODE_VALUE_TYPE_UINT: return static_cast<float>(loadValue<uint32_t>(m_value));
            case NODE_VALUE_TYPE_LONG: return static_cast<float>(loadValue<int64_t>(m_value));
            case NODE_VALUE_TYPE_ULONG: return static_cast<float>(loadValue<uint64_t>(m_value));
            case NODE_VALUE_TYPE_FLOAT: return loadValue<float>(m_value);
            case NODE_VALUE_TYPE_DOUBLE: return static_cast<float>(loadValue<double>(m_value));
            default: return 0.0f;
        }
    }

    // Exact for all but 64-bit integers that need more than 53 significant bits: 9007199254740993
    // becomes 9007199254740992.
    double Node::getValueAsDouble() const
    {
        switch (m_valueType)
        {
            case NODE_VALUE_TYPE_INT: return loadValue<int32_t>(m_value);
            case NODE_VALUE_TYPE_UINT: return loadValue<uint32_t>(m_value);
            case NODE_VALUE_TYPE_LONG: return static_cast<double>(loadValue<int64_t>(m_value));
            case NODE_VALUE_TYPE_ULONG: return static_cast<double>(loadValue<uint64_t>(m_value));
            case NODE_VALUE_TYPE_FLOAT: return loadValue<float>(m_value);
            case NODE_VALUE_TYPE_DOUBLE: return loadValue<double>(m_value);
            default: return 0.0;
        }
    }
}
