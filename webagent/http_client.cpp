#include "webagent/http_client.h"

#include "base/log.h"
#include "base/socket.h"
#include "webagent/byte_stream.h"
#include "webagent/http_response.h"
#include "webagent/http_url.h"

namespace quivan::webagent {

namespace {

constexpr size_t kRequestCapacity = 8192;

}  // namespace

std::string BuildGetRequest(std::string_view host, std::string_view path) {
    std::string request;
    request.reserve(256 + host.size() + path.size());
    request.append("GET ").append(path).append(" HTTP/1.1\r\n");
    request.append("HOST:").append(host).append("\r\n");
    request.append("Accept:*/*\r\n");
    request.append("User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n");
    request.append("Connection:Keep-Alive\r\n");
    request.append("Range: bytes=0-\r\n");
    request.append("\r\n");
    return request;
}

bool HttpClient::Get(std::string_view url, char* buffer, size_t capacity, size_t* received) {
    *received = 0;
    auto parts = CrackHttpUrl(url);
    if (!parts) {
        Log("http client: the address is not a usable http address");
        return false;
    }
    auto address = Socket::Resolve(parts->host.c_str());
    if (!address) {
        Log("http client: cannot resolve %s", parts->host.c_str());
        return false;
    }
    Socket socket = Socket::Tcp();
    if (!socket.IsOpen())
        return false;
    if (int error = socket.Connect(*address, parts->port, timeouts_.connect); error != 0) {
        Log("http client: cannot connect to %s:%u (%d)", parts->host.c_str(),
            static_cast<unsigned>(parts->port), error);
        return false;
    }
    socket.SetReceiveTimeout(timeouts_.receive);
    socket.SetSendTimeout(timeouts_.receive);

    std::string request = BuildGetRequest(parts->host, parts->path);
    if (request.size() > kRequestCapacity)
        return false;
    if (socket.Send(request.data(), request.size()) < 0)
        return false;

    SocketByteStream stream(socket);
    ResponseHeader header;
    if (!ReadResponseHeader(stream, header)) {
        Log("http client: no response header from %s", parts->host.c_str());
        return false;
    }
    if (!ReadResponseBody(stream, header.Text(), buffer, capacity, received)) {
        Log("http client: no usable body from %s", parts->host.c_str());
        return false;
    }
    return true;
}

}  // namespace quivan::webagent
