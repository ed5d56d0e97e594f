#!/usr/bin/env python3
"""A scripted client of `bookc lsp` over a pipe: the lifecycle, diagnostics as the text
changes, definition, hover, completion, document symbols, and messages that break the
protocol, each of which must get an error while the server keeps running.

usage: lsp_client_test.py BOOKC BOOK
"""
import json
import queue
import subprocess
import sys
import threading

TIMEOUT = 20


class Client:
    def __init__(self, bookc):
        self.proc = subprocess.Popen([bookc, "lsp"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.messages = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            headers = {}
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.decode().partition(":")
                headers[name.strip().lower()] = value.strip()
            body = out.read(int(headers["content-length"]))
            self.messages.put(json.loads(body))

    def raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, id, method, params):
        self.send({"jsonrpc": "2.0", "id": id, "method": method, "params": params})
        return self.wait(lambda m: m.get("id") == id and "method" not in m)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def wait(self, fits):
        for m in self.seen:
            if fits(m):
                self.seen.remove(m)
                return m
        while True:
            m = self.messages.get(timeout=TIMEOUT)
            if m is None:
                raise AssertionError("the server closed its output")
            if fits(m):
                return m
            self.seen.append(m)

    def diagnostics(self, version):
        return self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                         and m["params"].get("version") == version)["params"]["diagnostics"]

    def protocol_error(self, code):
        m = self.wait(lambda m: "error" in m and m.get("id") is None)
        check(m["error"]["code"] == code, "error code %s, not %s: %s" % (m["error"]["code"], code, m))
        return m["error"]["message"]


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def main():
    bookc, book = sys.argv[1], sys.argv[2]
    text = open(book, encoding="utf-8").read()
    lines = text.split("\n")
    uri = "file://" + book
    c = Client(bookc)

    # A request before initialize is refused.
    r = c.request(1, "textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    check(r.get("error", {}).get("code") == -32002, "before initialize: %s" % r)

    r = c.request(2, "initialize", {"processId": None, "rootUri": None, "capabilities": {}})
    caps = r["result"]["capabilities"]
    check(caps["textDocumentSync"]["change"] == 1 and caps["hoverProvider"]
          and caps["definitionProvider"] and caps["documentSymbolProvider"]
          and "completionProvider" in caps, "capabilities: %s" % caps)
    c.notify("initialized", {})

    # Diagnostics on opening: the planted error with the range of its command, then the
    # warning.
    c.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "quillmoor-book", "version": 1, "text": text}})
    d = c.diagnostics(1)
    v4 = next(i for i, l in enumerate(lines) if "<V 4>" in l)
    col = lines[v4].index("<V 4>")
    check(len(d) == 2, "two findings on opening: %s" % d)
    check(d[0]["severity"] == 1 and d[0]["range"]["start"] == {"line": v4, "character": col}
          and d[0]["range"]["end"] == {"line": v4, "character": col + 5}
          and "Picture 4 does not exist" in d[0]["message"], "the error: %s" % d[0])
    tail = next(i for i, l in enumerate(lines) if l.endswith("and after"))
    check(d[1]["severity"] == 2 and d[1]["range"]["start"]["line"] == tail
          and "not shown" in d[1]["message"], "the warning: %s" % d[1])

    # Definition and hover on a target: <M "Take the lantern" 8> leads to paragraph 9.
    take = next(i for i, l in enumerate(lines) if '"Take the lantern" 8' in l)
    eight = lines[take].index('"Take the lantern" 8') + len('"Take the lantern" ')
    p9 = lines.index("@paragraph 9")
    r = c.request(3, "textDocument/definition",
                  {"textDocument": {"uri": uri}, "position": {"line": take, "character": eight}})
    check(r["result"] is not None and r["result"]["uri"] == uri
          and r["result"]["range"]["start"]["line"] == p9, "definition: %s" % r)
    r = c.request(4, "textDocument/hover",
                  {"textDocument": {"uri": uri}, "position": {"line": take, "character": eight}})
    hover = r["result"]["contents"]["value"]
    check("paragraph 9 (index 8)" in hover and "The lantern" in hover and "It is" in hover,
          "hover on a target: %s" % hover)
    # Hover on a picture row names its bitmap and what it shows; on an item, its states.
    v1 = lines[take - 1].index("<V 1>") + 3
    r = c.request(5, "textDocument/hover",
                  {"textDocument": {"uri": uri}, "position": {"line": take - 1, "character": v1}})
    check("bitmap 1716" in r["result"]["contents"]["value"]
          and "Lantern on its hook" in r["result"]["contents"]["value"], "hover on <V 1>: %s" % r)
    # Nothing to say between words.
    r = c.request(6, "textDocument/hover",
                  {"textDocument": {"uri": uri}, "position": {"line": take - 1, "character": 20}})
    check(r["result"] is None, "hover on prose: %s" % r)

    # Completion: targets, picture rows, items, and the reader's bitmaps and sounds.
    def complete(id, line, character):
        r = c.request(id, "textDocument/completion", {
            "textDocument": {"uri": uri}, "position": {"line": line, "character": character}})
        return {i["label"]: i for i in r["result"]["items"]}

    items = complete(7, take, eight)
    check("8" in items and items["8"]["detail"] == "paragraph 9: The lantern"
          and "1" in items and "5" in items, "target completion: %s" % list(items))
    items = complete(8, take - 1, v1)
    check(sorted(items) == ["0", "1"] and items["1"]["detail"] == "bitmap 1716",
          "picture row completion: %s" % items)
    item_line = next(i for i, l in enumerate(lines) if "<N %0>" in l)
    items = complete(9, item_line, lines[item_line].index("<N %0>") + 4)
    check(list(items) == ["0"] and '"Lantern"' in items["0"]["detail"]
          and "unlit" in items["0"]["documentation"]["value"], "item completion: %s" % items)
    sound = lines.index("@sound 0 MOOR_WIND")
    items = complete(10, sound, len("@sound 0 "))
    check("MOOR_WIND" in items and "BELL_TOLL" in items and len(items) == 31
          and "wind" in items["MOOR_WIND"]["detail"], "sound name completion: %s" % list(items))
    picture = lines.index("@picture 0 1705 160 130 \"picture 0\"")
    items = complete(11, picture, len("@picture 0 17"))
    check("1705" in items and "1752" in items and items["1716"]["detail"] == "the Lantern on its hook",
          "bitmap completion: %s" % list(items)[:5])
    check(items["1705"]["textEdit"]["range"]["start"]["character"] == len("@picture 0 "),
          "the bitmap completion replaces what is typed: %s" % items["1705"]["textEdit"])
    items = complete(12, 1, 3)
    check(items == {}, "no completion in a comment: %s" % items)

    # The outline: every paragraph with its heading.
    r = c.request(13, "textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    names = [s["name"] for s in r["result"]]
    check(names == ["2 The lane", "3 Restart", "4 Task", "5 Credits", "9 The lantern", "10 Home"],
          "document symbols: %s" % names)

    # A change that adds a fault, then one that removes them all.
    faulty = text.replace('<M "Walk on" 9>', '<M "Walk on" 30>')
    c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                        "contentChanges": [{"text": faulty}]})
    d = c.diagnostics(2)
    walk = [x for x in d if "leads to paragraph 31" in x["message"]]
    check(len(d) == 3 and len(walk) == 1 and walk[0]["range"]["start"]["line"] == take,
          "the fault added: %s" % d)
    fixed = text.replace(" <V 4>", "").replace(" and after", "")
    c.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 3},
                                        "contentChanges": [{"text": fixed}]})
    check(c.diagnostics(3) == [], "every fault removed")

    # Messages that break the protocol: each gets an error, and the server goes on in step
    # with the client: the request after it is answered.
    def still_answers(id):
        r = c.request(id, "textDocument/documentSymbol", {"textDocument": {"uri": uri}})
        check(len(r.get("result", [])) == 6, "the answer after a bad message: %s" % r)

    good = json.dumps({"jsonrpc": "2.0", "id": 99, "method": "textDocument/documentSymbol",
                       "params": {"textDocument": {"uri": uri}}}).encode()
    cut = good[:40]
    c.raw(b"Content-Length: %d\r\n\r\n" % len(cut) + cut)  # JSON cut short
    check("not JSON" in c.protocol_error(-32700), "a malformed message")
    still_answers(30)
    c.raw(b"Content-Length: banana\r\n\r\n" + good)
    check("not a number" in c.protocol_error(-32700), "a Content-Length that is not a number")
    still_answers(31)
    c.raw(b"Content-Length: 12\r\n\r\n" + good)  # a length shorter than the body
    c.protocol_error(-32700)
    still_answers(32)
    c.raw(b"Content-Length: 99999999999\r\n\r\n" + good)
    check("larger than" in c.protocol_error(-32700), "a Content-Length past the limit")
    still_answers(33)
    c.raw(b"X" * 5000 + b"\r\n\r\n")  # a header line past the limit
    c.protocol_error(-32700)
    still_answers(34)
    check(not any(m.get("id") == 99 for m in c.seen), "no bad message was taken as a request")
    c.send({"jsonrpc": "2.0", "id": 22, "params": {}})
    m = c.wait(lambda m: m.get("id") == 22)
    check(m.get("error", {}).get("code") == -32600, "a request without a method: %s" % m)
    r = c.request(23, "textDocument/hover", {"textDocument": {"uri": "file:///never/opened.book"},
                                             "position": {"line": 0, "character": 0}})
    check(r.get("error", {}).get("code") == -32602 and "not open" in r["error"]["message"],
          "a document never opened: %s" % r)
    r = c.request(24, "textDocument/hover", {"textDocument": {"uri": uri}, "position": "here"})
    check(r.get("error", {}).get("code") == -32602, "parameters that do not fit: %s" % r)
    r = c.request(25, "workspace/symbol", {"query": ""})
    check(r.get("error", {}).get("code") == -32601, "an unknown method: %s" % r)
    # Still running, and still in step with the client.
    r = c.request(26, "textDocument/documentSymbol", {"textDocument": {"uri": uri}})
    check(len(r.get("result", [])) == 6, "the server answers after the bad messages: %s" % r)

    r = c.request(27, "shutdown", None)
    check("result" in r and r["result"] is None, "shutdown: %s" % r)
    c.notify("exit", None)
    status = c.proc.wait(timeout=TIMEOUT)
    check(status == 0, "exit status %s after shutdown and exit" % status)
    leftover = [m for m in c.seen if "error" in m]
    check(leftover == [], "no error left unaccounted for: %s" % leftover)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("bookc lsp: every step as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
