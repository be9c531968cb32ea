#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Turns fuzzer bytes into values; once the bytes run out every read gives zero.
class ByteReader
{
public:
    ByteReader (const uint8_t* dataToRead, size_t sizeInBytes) : data (dataToRead), size (sizeInBytes) {}

    template <typename T>
    T read()
    {
        T value {};
        const auto n = remaining() < sizeof (T) ? remaining() : sizeof (T);

        if (n > 0)
            std::memcpy (&value, data + position, n);

        position += n;
        return value;
    }

    // A whole number in [low, high].
    int readInRange (int low, int high)
    {
        const auto span = (uint32_t) (high - low) + 1u;
        return low + (int) (read<uint32_t>() % span);
    }

    size_t remaining() const { return size - position; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
