/*
 * Growth happens only in reserve(), which the appending methods call before they write at data +
 * size and then raise size. An empty buffer may have null data, so lengths of zero are handled
 * apart. Words packs its strings into one Bytes, and vector() later finds them by their NULs.
 */
#include "bytes.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include <unistd.h>

void die(const char *what)
{
    dprintf(2, "hallo-check: %s\n", what);
    _exit(2);
}

bool write_all(int fd, const Bytes &bytes)
{
    // A write may take only part of the bytes, so the loop resumes after those already taken.
    size_t done = 0;
    while (done < bytes.size) {
        ssize_t n = write(fd, bytes.data + done, bytes.size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

Bytes::Bytes(Bytes &&other) noexcept : data(other.data), size(other.size), capacity(other.capacity)
{
    // Left null, the source's destructor frees nothing of what moved here.
    other.data = nullptr;
    other.size = other.capacity = 0;
}

Bytes &Bytes::operator=(Bytes &&other) noexcept
{
    if (this != &other) {
        free(data);
        data = other.data;
        size = other.size;
        capacity = other.capacity;
        other.data = nullptr;
        other.size = other.capacity = 0;
    }
    return *this;
}

Bytes::~Bytes()
{
    free(data);
}

void Bytes::reserve(size_t count)
{
    // One more than the bytes, for text()'s NUL.
    if (size + count + 1 <= capacity)
        return;
    // Doubles from 64: with size 60 and 10 more bytes, 71 are needed, so 64 becomes 128.
    size_t wanted = capacity ? capacity : 64;
    while (wanted < size + count + 1)
        wanted *= 2;
    char *grown = static_cast<char *>(realloc(data, wanted));
    if (!grown)
        die("out of memory");
    data = grown;
    capacity = wanted;
}

void Bytes::append(const void *bytes, size_t count)
{
    reserve(count);
    if (count)
        memcpy(data + size, bytes, count);
    size += count;
}

void Bytes::append(const char *text)
{
    append(text, strlen(text));
}

void Bytes::format(const char *format, ...)
{
    va_list measure, write;
    va_start(measure, format);
    // Measuring uses up its argument list, so the write needs a copy.
    va_copy(write, measure);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        die("a message could not be formatted");
    reserve(length);
    vsnprintf(data + size, length + 1, format, write);
    va_end(write);
    size += length;
}

bool Bytes::equals(const Bytes &other) const
{
    return size == other.size && (size == 0 || memcmp(data, other.data, size) == 0);
}

bool Bytes::equals(const char *text) const
{
    size_t length = strlen(text);
    return size == length && (size == 0 || memcmp(data, text, size) == 0);
}

const char *Bytes::text()
{
    // Gives even an empty buffer memory for the NUL, which the next append overwrites.
    reserve(0);
    data[size] = '\0';
    return data;
}

void Words::add(const Bytes &word)
{
    bytes.append(word);
    bytes.push('\0');
    count++;
}

void Words::add(const char *word)
{
    bytes.append(word, strlen(word) + 1);
    count++;
}

void Words::vector(char **vector)
{
    // The pointers lead into the buffer, so add every word first: growth may move it.
    char *word = bytes.data;
    for (int i = 0; i < count; i++) {
        vector[i] = word;
        word += strlen(word) + 1;
    }
    vector[count] = nullptr;
}
