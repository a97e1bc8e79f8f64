// The yardstick for the services' HTTP figures: cpp-httplib with nothing behind it. GET /bare
// answers a small fixed JSON object, as a read of the services does; POST /hash works out one
// PBKDF2-HMAC-SHA256 of the services' default cost, as a sign-in does. Prints its port.
#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::stoi(argv[1]) : 100000;
    httplib::Server server;
    const size_t threads = std::max(64u, std::thread::hardware_concurrency());
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000); // as the services
    server.Get("/bare", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"data":{"approval":{"isApproval":false,"versionCode":19},"showRateApp":true}})",
                        "application/json; charset=utf-8");
    });
    server.Post("/hash", [iterations](const httplib::Request& req, httplib::Response& res) {
        unsigned char salt[16] = {1, 2, 3}, out[32];
        PKCS5_PBKDF2_HMAC(req.body.data(), static_cast<int>(req.body.size()), salt, sizeof salt, iterations,
                          EVP_sha256(), sizeof out, out);
        res.set_content(R"({"result":1})", "application/json; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
}
