// The functions libarchive calls in zlib, bzip2, xz, zstd and nettle, each
// under the library's own name, loading its library the first time one of
// them is called: a run on a plain image loads none of the five, and a run
// on an archive only those its members need. Linked into the Linux builds
// that take libarchive's static library (cmake/libarchive.cmake); there
// the package depends on the five libraries by name.
//
// A library that cannot be loaded makes each start of a stream fail as the
// library itself fails one (libarchive then reports the member it could
// not read), and the calls that cannot fail do nothing.
#include "process_state.h"

#include <bzlib.h>
#include <dlfcn.h>
#include <lzma.h>
#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <zlib.h>
#include <zstd.h>

#include <cstddef>
#include <cstdint>

namespace {

using platform::ProcessState;

enum Library { zlib, bzip2, xz, zstd, nettle };

const char* const libraryFiles[ProcessState::libraryRoom] = {"libz.so.1", "libbz2.so.1.0", "liblzma.so.5", "libzstd.so.1",
                                                                   "libnettle.so.8"};

// The functions, numbered as process.loadedFunctions keeps them.
enum Function {
    crc32Function,
    inflateFunction,
    inflateEndFunction,
    inflateInitFunction,
    inflateInit2Function,
    inflateResetFunction,
    inflateSetDictionaryFunction,
    bzDecompressFunction,
    bzDecompressEndFunction,
    bzDecompressInitFunction,
    lzmaAloneDecoderFunction,
    lzmaCodeFunction,
    lzmaCrc32Function,
    lzmaEndFunction,
    lzmaPropertiesDecodeFunction,
    lzmaRawDecoderFunction,
    lzmaStreamDecoderFunction,
    zstdOutSizeFunction,
    zstdCreateFunction,
    zstdDecompressFunction,
    zstdFreeFunction,
    zstdErrorNameFunction,
    zstdInitFunction,
    zstdIsErrorFunction,
    aes128EncryptFunction,
    aes128KeyFunction,
    aes192EncryptFunction,
    aes192KeyFunction,
    aes256EncryptFunction,
    aes256KeyFunction,
    hmacDigestFunction,
    hmacKeyFunction,
    hmacUpdateFunction,
    pbkdf2Function,
    functionCount
};
static_assert(functionCount <= ProcessState::loadedFunctionRoom, "room for every function");

const char* const functionNames[functionCount] = {
    "crc32",
    "inflate",
    "inflateEnd",
    "inflateInit_",
    "inflateInit2_",
    "inflateReset",
    "inflateSetDictionary",
    "BZ2_bzDecompress",
    "BZ2_bzDecompressEnd",
    "BZ2_bzDecompressInit",
    "lzma_alone_decoder",
    "lzma_code",
    "lzma_crc32",
    "lzma_end",
    "lzma_properties_decode",
    "lzma_raw_decoder",
    "lzma_stream_decoder",
    "ZSTD_DStreamOutSize",
    "ZSTD_createDStream",
    "ZSTD_decompressStream",
    "ZSTD_freeDStream",
    "ZSTD_getErrorName",
    "ZSTD_initDStream",
    "ZSTD_isError",
    "nettle_aes128_encrypt",
    "nettle_aes128_set_encrypt_key",
    "nettle_aes192_encrypt",
    "nettle_aes192_set_encrypt_key",
    "nettle_aes256_encrypt",
    "nettle_aes256_set_encrypt_key",
    "nettle_hmac_sha1_digest",
    "nettle_hmac_sha1_set_key",
    "nettle_hmac_sha1_update",
    "nettle_pbkdf2_hmac_sha1",
};

// The library's function, its library loaded first; nullptr when either
// cannot be had.
template <typename Type>
Type* found(Library library, Function function)
{
    ProcessState& state = platform::process;
    if (state.loadedFunctions[function] == nullptr) {
        if (!state.libraryTried[library]) {
            state.libraryTried[library] = true;
            state.loadedLibraries[library] = dlopen(libraryFiles[library], RTLD_NOW | RTLD_LOCAL);
        }
        void* handle = state.loadedLibraries[library];
        state.loadedFunctions[function] = handle != nullptr ? dlsym(handle, functionNames[function]) : nullptr;
    }
    return reinterpret_cast<Type*>(state.loadedFunctions[function]);
}

// The library's function called with `arguments`, or `failure` when it
// cannot be had. The arguments have the types of the function's parameters.
template <typename Result, typename... Arguments>
Result callOr(Library library, Function function, Result failure, Arguments... arguments)
{
    auto* call = found<Result(Arguments...)>(library, function);
    return call != nullptr ? call(arguments...) : failure;
}

template <typename... Arguments>
void callIfFound(Library library, Function function, Arguments... arguments)
{
    auto* call = found<void(Arguments...)>(library, function);
    if (call != nullptr) {
        call(arguments...);
    }
}

// The libraries' answers when they are missing: zlib's "not the version
// asked for" and "a stream in a bad state", bzip2's "built wrong for this
// system", xz's "called wrongly", zstd's generic error and the size of
// its largest block.
constexpr int zlibVersionError = Z_VERSION_ERROR;
constexpr int zlibStreamError = Z_STREAM_ERROR;
constexpr int bzip2ConfigError = BZ_CONFIG_ERROR;
constexpr lzma_ret xzProgramError = LZMA_PROG_ERROR;
constexpr std::size_t zstdError = static_cast<std::size_t>(-1);
constexpr std::size_t zstdBlock = 128 * 1024;

}  // namespace

// Each function is declared by its library's own header, included above,
// so that the compiler holds every definition here to the library's
// declaration: a parameter or result of another type does not build.
extern "C" {

uLong crc32(uLong crc, const Bytef* bytes, uInt length)
{
    return callOr(zlib, crc32Function, uLong{0}, crc, bytes, length);
}

int inflate(z_streamp stream, int flush)
{
    return callOr(zlib, inflateFunction, zlibStreamError, stream, flush);
}

int inflateEnd(z_streamp stream)
{
    return callOr(zlib, inflateEndFunction, zlibStreamError, stream);
}

int inflateInit_(z_streamp stream, const char* version, int streamSize)
{
    return callOr(zlib, inflateInitFunction, zlibVersionError, stream, version, streamSize);
}

int inflateInit2_(z_streamp stream, int windowBits, const char* version, int streamSize)
{
    return callOr(zlib, inflateInit2Function, zlibVersionError, stream, windowBits, version, streamSize);
}

int inflateReset(z_streamp stream)
{
    return callOr(zlib, inflateResetFunction, zlibStreamError, stream);
}

int inflateSetDictionary(z_streamp stream, const Bytef* dictionary, uInt length)
{
    return callOr(zlib, inflateSetDictionaryFunction, zlibStreamError, stream, dictionary, length);
}

int BZ2_bzDecompress(bz_stream* stream)
{
    return callOr(bzip2, bzDecompressFunction, bzip2ConfigError, stream);
}

int BZ2_bzDecompressEnd(bz_stream* stream)
{
    return callOr(bzip2, bzDecompressEndFunction, bzip2ConfigError, stream);
}

int BZ2_bzDecompressInit(bz_stream* stream, int verbosity, int small)
{
    return callOr(bzip2, bzDecompressInitFunction, bzip2ConfigError, stream, verbosity, small);
}

lzma_ret lzma_alone_decoder(lzma_stream* stream, std::uint64_t memoryLimit)
{
    return callOr(xz, lzmaAloneDecoderFunction, xzProgramError, stream, memoryLimit);
}

lzma_ret lzma_code(lzma_stream* stream, lzma_action action)
{
    return callOr(xz, lzmaCodeFunction, xzProgramError, stream, action);
}

std::uint32_t lzma_crc32(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc)
{
    return callOr(xz, lzmaCrc32Function, std::uint32_t{0}, bytes, size, crc);
}

void lzma_end(lzma_stream* stream)
{
    callIfFound(xz, lzmaEndFunction, stream);
}

lzma_ret lzma_properties_decode(lzma_filter* filter, const lzma_allocator* allocator, const std::uint8_t* properties,
                                std::size_t size)
{
    return callOr(xz, lzmaPropertiesDecodeFunction, xzProgramError, filter, allocator, properties, size);
}

lzma_ret lzma_raw_decoder(lzma_stream* stream, const lzma_filter* filters)
{
    return callOr(xz, lzmaRawDecoderFunction, xzProgramError, stream, filters);
}

lzma_ret lzma_stream_decoder(lzma_stream* stream, std::uint64_t memoryLimit, std::uint32_t flags)
{
    return callOr(xz, lzmaStreamDecoderFunction, xzProgramError, stream, memoryLimit, flags);
}

std::size_t ZSTD_DStreamOutSize()
{
    return callOr(zstd, zstdOutSizeFunction, zstdBlock);
}

ZSTD_DStream* ZSTD_createDStream()
{
    return callOr(zstd, zstdCreateFunction, static_cast<ZSTD_DStream*>(nullptr));
}

std::size_t ZSTD_decompressStream(ZSTD_DStream* stream, ZSTD_outBuffer* output, ZSTD_inBuffer* input)
{
    return callOr(zstd, zstdDecompressFunction, zstdError, stream, output, input);
}

std::size_t ZSTD_freeDStream(ZSTD_DStream* stream)
{
    return callOr(zstd, zstdFreeFunction, std::size_t{0}, stream);
}

const char* ZSTD_getErrorName(std::size_t code)
{
    return callOr(zstd, zstdErrorNameFunction, "", code);
}

std::size_t ZSTD_initDStream(ZSTD_DStream* stream)
{
    return callOr(zstd, zstdInitFunction, zstdError, stream);
}

unsigned ZSTD_isError(std::size_t code)
{
    return callOr(zstd, zstdIsErrorFunction, 1u, code);
}

// nettle's, for archives encrypted with AES (WinZip's form); the tool
// gives libarchive no password, so it reads them only as far as to say
// that they need one.
void nettle_aes128_encrypt(const aes128_ctx* context, std::size_t length, std::uint8_t* to, const std::uint8_t* from)
{
    callIfFound(nettle, aes128EncryptFunction, context, length, to, from);
}

void nettle_aes128_set_encrypt_key(aes128_ctx* context, const std::uint8_t* key)
{
    callIfFound(nettle, aes128KeyFunction, context, key);
}

void nettle_aes192_encrypt(const aes192_ctx* context, std::size_t length, std::uint8_t* to, const std::uint8_t* from)
{
    callIfFound(nettle, aes192EncryptFunction, context, length, to, from);
}

void nettle_aes192_set_encrypt_key(aes192_ctx* context, const std::uint8_t* key)
{
    callIfFound(nettle, aes192KeyFunction, context, key);
}

void nettle_aes256_encrypt(const aes256_ctx* context, std::size_t length, std::uint8_t* to, const std::uint8_t* from)
{
    callIfFound(nettle, aes256EncryptFunction, context, length, to, from);
}

void nettle_aes256_set_encrypt_key(aes256_ctx* context, const std::uint8_t* key)
{
    callIfFound(nettle, aes256KeyFunction, context, key);
}

void nettle_hmac_sha1_digest(hmac_sha1_ctx* context, std::size_t length, std::uint8_t* digest)
{
    callIfFound(nettle, hmacDigestFunction, context, length, digest);
}

void nettle_hmac_sha1_set_key(hmac_sha1_ctx* context, std::size_t keyLength, const std::uint8_t* key)
{
    callIfFound(nettle, hmacKeyFunction, context, keyLength, key);
}

void nettle_hmac_sha1_update(hmac_sha1_ctx* context, std::size_t length, const std::uint8_t* data)
{
    callIfFound(nettle, hmacUpdateFunction, context, length, data);
}

void nettle_pbkdf2_hmac_sha1(std::size_t keyLength, const std::uint8_t* key, unsigned iterations,
                             std::size_t saltLength, const std::uint8_t* salt, std::size_t length, std::uint8_t* to)
{
    callIfFound(nettle, pbkdf2Function, keyLength, key, iterations, saltLength, salt, length, to);
}

}  // extern "C"
