// `bookc lsp`: the message loop, the lifecycle and the open documents.

#include "tools/bookc/lsp/server.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/bookc/lsp/features.h"
#include "tools/bookc/lsp/transport.h"

namespace bookc::lsp {

using nlohmann::json;

namespace {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
// With this kind of synchronisation the client sends the whole text on each change; the didChange
// branch refuses anything else.
constexpr int kFullSync = 1;
constexpr int kLogError = 1;

// A request that cannot be answered: its error code and message.
struct Refusal {
    int code;
    std::string message;
};

// Messages are handled one at a time, each to its end before the next is read, so the documents
// and the lifecycle flags need no locking.
class Server {
  public:
    Server(std::istream& in, std::ostream& out) : transport_(in, out) {}

    int run() {
        std::string body;
        while (true) {
            Transport::Read r = transport_.read(body);
            // The end of the input is treated as `exit` is: status 0 if a shutdown request came
            // first, else 1.
            if (r == Transport::Read::End) {
                return shutDown_ ? 0 : 1;
            }
            if (r == Transport::Read::Error) {
                // After a failed read, `body` holds the text for the error message and not a
                // message body. The id is null because none could be read.
                sendError(nullptr, kParseError, body);
                continue;
            }
            bool exit = false;
            // This catches what gets past the handlers inside handle(), so one bad message does
            // not end the loop. If sending the error fails as well, the exception leaves run() and
            // reaches runServer().
            try {
                exit = handle(body);
            } catch (const std::exception& e) {
                sendError(nullptr, kInternalError, e.what());
            }
            if (exit) {
                return shutDown_ ? 0 : 1;
            }
        }
    }

  private:
    void send(const json& message) {
        // By default dump() throws on a string that is not valid UTF-8. Texts from the book can be
        // cut at a byte count, within a character, so bad bytes are replaced and the answer still
        // goes out.
        transport_.write(message.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    void sendError(const json& id, int code, const std::string& message) {
        send(json{
            {"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
    }

    void notify(const std::string& method, json params) {
        send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

    // One message; true when it was `exit`.
    bool handle(const std::string& body) {
        // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
        // next.
        json message = json::parse(body, nullptr, false);
        if (message.is_discarded()) {
            transport_.skipRestQuietly();
            sendError(nullptr, kParseError, "the message is not JSON");
            return false;
        }
        json id = nullptr;
        bool isRequest = false;
        if (message.is_object() && message.contains("id")) {
            const json& given = message["id"];
            // An id of another type, such as null or 1.5, leaves isRequest false. The message then
            // has an id without being a request, and the test below turns it down.
            if (given.is_number_integer() || given.is_string()) {
                id = given;
                isRequest = true;
            }
        }
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string() ||
            (message.contains("id") && !isRequest)) {
            // A response from the client (to nothing the server asked) is passed over.
            if (message.is_object() && !message.contains("method") &&
                (message.contains("result") || message.contains("error"))) {
                // Answering a response with an error would send the client something it cannot
                // match to a request.
                return false;
            }
            sendError(id, kInvalidRequest, "the message is not a request or a notification");
            return false;
        }
        std::string method = message["method"].get<std::string>();
        // Absent parameters become an empty object, so that a missing field raises a JSON
        // exception and is reported as invalid parameters.
        json params = message.contains("params") ? message["params"] : json::object();
        // Taken before dispatch(), so `exit` works even when the server was not initialized.
        if (method == "exit") {
            return true;
        }
        try {
            // The result is computed for notifications too but sent for requests alone, since a
            // notification must not be answered.
            json result = dispatch(method, params, isRequest);
            if (isRequest) {
                send(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
            }
        } catch (const Refusal& refusal) {
            if (isRequest) {
                sendError(id, refusal.code, refusal.message);
            } else {
                // A notification has no response to carry an error, so the reason goes to the
                // client's log.
                notify("window/logMessage",
                       json{{"type", kLogError}, {"message", method + ": " + refusal.message}});
            }
        } catch (const json::exception& e) {
            refuse(id, isRequest, method, kInvalidParams,
                   std::string("the parameters do not fit: ") + e.what());
        } catch (const std::exception& e) {
            refuse(id, isRequest, method, kInternalError, e.what());
        }
        return false;
    }

    void refuse(const json& id, bool isRequest, const std::string& method, int code,
                const std::string& message) {
        if (isRequest) {
            sendError(id, code, message);
        } else {
            notify("window/logMessage",
                   json{{"type", kLogError}, {"message", method + ": " + message}});
        }
    }

    // The order of the tests is the lifecycle: `initialize` passes first, other methods need it
    // done, and after `shutdown` requests are refused while notifications still go through. A
    // failure is thrown, and handle() turns it into a response or a log entry.
    json dispatch(const std::string& method, const json& params, bool isRequest) {
        if (method == "initialize") {
            initialized_ = true;
            return json{{"capabilities",
                         {{"textDocumentSync", {{"openClose", true}, {"change", kFullSync}}},
                          {"hoverProvider", true},
                          {"definitionProvider", true},
                          {"documentSymbolProvider", true},
                          {"completionProvider", {{"triggerCharacters", {" ", "%", "*", "$"}}}}}},
                        {"serverInfo", {{"name", "bookc"}}}};
        }
        if (!initialized_) {
            throw Refusal{kServerNotInitialized, "the server has not been initialized"};
        }
        if (shutDown_ && isRequest) {
            throw Refusal{kInvalidRequest, "the server is shutting down"};
        }
        // A cancellation has nothing to stop: the request it names was answered before this
        // message was read.
        if (method == "initialized" || method == "$/setTrace" || method == "$/cancelRequest") {
            return nullptr;
        }
        if (method == "shutdown") {
            shutDown_ = true;
            return nullptr;
        }
        if (method == "textDocument/didOpen") {
            const json& item = params.at("textDocument");
            auto d = std::make_unique<Document>();
            d->uri = item.at("uri").get<std::string>();
            d->path = pathOfUri(d->uri);
            d->text = item.at("text").get<std::string>();
            d->version = item.value("version", 0LL);
            // The reference is taken before the pointer is moved away. The Document itself stays
            // where it is on the heap, so the reference still holds after the move.
            Document& doc = *d;
            // Opening a URI that is already open replaces the earlier document.
            documents_[doc.uri] = std::move(d);
            publish(doc);
            return nullptr;
        }
        if (method == "textDocument/didChange") {
            Document& doc = document(params);
            const json& changes = params.at("contentChanges");
            // Each change carries a whole text, so the last one makes those before it obsolete. A
            // change with a range is a partial edit and is refused with the document left as it
            // was.
            if (!changes.is_array() || changes.empty() || !changes.back().contains("text") ||
                changes.back().contains("range")) {
                throw Refusal{kInvalidParams, "the server takes the whole text on each change"};
            }
            doc.text = changes.back().at("text").get<std::string>();
            // Without a version from the client, the count goes on from the last one.
            doc.version = params.at("textDocument").value("version", doc.version + 1);
            publish(doc);
            return nullptr;
        }
        if (method == "textDocument/didClose") {
            // The URI is copied because erasing the entry destroys the Document that holds it, and
            // the notification still needs it.
            std::string uri = document(params).uri;
            documents_.erase(uri);
            // An empty list makes the editor remove the findings it shows for the document.
            notify("textDocument/publishDiagnostics",
                   json{{"uri", uri}, {"diagnostics", json::array()}});
            return nullptr;
        }
        if (method == "textDocument/didSave") {
            return nullptr;
        }
        if (method == "textDocument/hover" || method == "textDocument/definition" ||
            method == "textDocument/completion") {
            const Document& doc = document(params);
            const json& at = params.at("position");
            // A value that is not a number throws here and becomes an invalid parameters error.
            long long line = at.at("line").get<long long>();
            long long character = at.at("character").get<long long>();
            if (method == "textDocument/hover") {
                return hoverAt(doc, line, character);
            }
            if (method == "textDocument/definition") {
                return definitionAt(doc, line, character);
            }
            return completionAt(doc, line, character);
        }
        if (method == "textDocument/documentSymbol") {
            return symbolsOf(document(params));
        }
        if (!isRequest || method.rfind("$/", 0) == 0) {
            return nullptr; // a notification the server has no use for
        }
        throw Refusal{kMethodNotFound, "the server does not offer " + method};
    }

    // Looks up an open document or throws a Refusal, so callers need no null test. The reference
    // holds until the document is closed or opened again.
    Document& document(const json& params) {
        std::string uri = params.at("textDocument").at("uri").get<std::string>();
        auto it = documents_.find(uri);
        if (it == documents_.end()) {
            throw Refusal{kInvalidParams, "the document " + uri + " is not open"};
        }
        return *it->second;
    }

    void publish(Document& doc) {
        // The analysis must come first: the findings, and the lines their columns are converted
        // with, have to belong to the new text.
        analyse(doc);
        notify("textDocument/publishDiagnostics", diagnosticsOf(doc));
    }

    Transport transport_;
    // The key is the URI as the client wrote it; two spellings of one file are two documents.
    std::map<std::string, std::unique_ptr<Document>> documents_;
    bool initialized_ = false;
    bool shutDown_ = false;
};

} // namespace

// Since the function is noexcept, an exception leaving it would end the process; the handler turns
// that into status 1.
int runServer(std::istream& in, std::ostream& out) noexcept {
    try {
        Server server(in, out);
        return server.run();
    } catch (...) {
        return 1; // the streams failed, or memory ran out
    }
}

} // namespace bookc::lsp
