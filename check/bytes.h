#ifndef HALLO_CHECK_BYTES_H
#define HALLO_CHECK_BYTES_H

// What the checker reads and writes, held in growable buffers of its own:
// it uses the C library alone, and nothing of the C++ runtime, so that it
// runs wherever hallo does, on the same C library.
#include <stddef.h>

// A buffer of bytes that owns its memory. A copy must be asked for.
struct Bytes {
    char *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    Bytes() = default;
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    Bytes(Bytes &&other) noexcept;
    Bytes &operator=(Bytes &&other) noexcept;
    ~Bytes();

    void append(const void *bytes, size_t count);
    void append(const char *text);
    void append(const Bytes &other) { append(other.data, other.size); }
    void push(char byte) { append(&byte, 1); }
    // printf's format, appended.
    void format(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void clear() { size = 0; }
    // Room for COUNT more bytes, and text()'s NUL.
    void reserve(size_t count);
    bool equals(const Bytes &other) const;
    bool equals(const char *text) const;
    // The bytes with a NUL after them, which the size leaves out.
    const char *text();
};

// Words: NUL-terminated strings one after the other, as an argument vector
// is made of, and how many there are.
struct Words {
    Bytes bytes;
    int count = 0;

    void add(const Bytes &word);
    void add(const char *word);
    // Fills VECTOR, which has room for count + 1, with the words and a null.
    void vector(char **vector);
};

// Writes all of BYTES to FD; false, with errno set, if it cannot.
bool write_all(int fd, const Bytes &bytes);

// Stops the checker on a failure it cannot go on after (no memory).
[[noreturn]] void die(const char *what);

#endif
