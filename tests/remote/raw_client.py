"""A client of the board server's wire, written apart from the network driver, for tests that
send what the driver never would: a message with a broken seal, a frame replayed, a frame with
no seal at all. A WebSocket client of its own (binary messages, masked, as RFC 6455 asks of a
client), the challenge answered with the client's token."""
import base64
import hashlib
import hmac
import os
import socket
import struct

HEADER = struct.Struct("<BBHIQQ")  # version, call, flags, length, session, request
VERSION = 2
CHALLENGE, HELLO, WELCOME, ACQUIRE, RELEASE, PING = 16, 17, 18, 19, 20, 21
WATCH, WATCHED_LEASE, WATCHED_CALL, WATCH_MISSED = 22, 23, 24, 25
REPLY, REFUSED = 1, 2
TO_SERVER, TO_CLIENT = 1, 2


def text(value):
    raw = value.encode()
    return bytes([len(raw)]) + raw


class RawClient:
    def __init__(self, port, timeout=10, receive_buffer=None):
        """receive_buffer: the socket's receive buffer in bytes, set before it connects (a small
        one makes a reader that stalls stall the server's writes soon)."""
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.socket.settimeout(timeout)
        self.socket.connect(("127.0.0.1", port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.socket.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        answer = b""
        while b"\r\n\r\n" not in answer:
            data = self.socket.recv(4096)
            if not data:
                raise ConnectionError("the server closed during the WebSocket handshake")
            answer += data
        head, self.pending = answer.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise ConnectionError(head.decode(errors="replace"))
        self.key = None
        self.session = 0

    def exact(self, size):
        while len(self.pending) < size:
            data = self.socket.recv(65536)
            if not data:
                raise ConnectionError("closed")
            self.pending += data
        taken, self.pending = self.pending[:size], self.pending[size:]
        return taken

    def receive(self):
        """The next binary message, or None when the server closed the WebSocket or the link. A
        long message comes in fragments, joined here."""
        message = b""
        while True:
            try:
                first, second = self.exact(2)
                size = second & 0x7F
                if size == 126:
                    size = struct.unpack(">H", self.exact(2))[0]
                elif size == 127:
                    size = struct.unpack(">Q", self.exact(8))[0]
                payload = self.exact(size)
            except (ConnectionError, OSError):
                return None
            if first & 0x0F == 8:
                return None
            message += payload
            if first & 0x80:  # the final fragment
                return message

    def send_message(self, payload):
        mask = os.urandom(4)
        size = len(payload)
        length = bytes([0x80 | size]) if size < 126 else bytes([0x80 | 126]) + struct.pack(">H", size)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.socket.sendall(bytes([0x82]) + length + mask + masked)

    def frame(self, call, request, body=b"", flags=0):
        return HEADER.pack(VERSION, call, flags, len(body), self.session, request) + body

    def seal(self, message, direction=TO_SERVER):
        return hmac.new(self.key, bytes([direction]) + message, hashlib.sha256).digest()

    def send(self, call, request, body=b"", sealed=True):
        message = self.frame(call, request, body)
        self.send_message(message + self.seal(message) if sealed else message)
        return message

    def answer(self):
        """(header fields, body) of the server's next message, its seal checked; None when the
        connection closed."""
        message = self.receive()
        if message is None:
            return None
        frame, seal = message[:-32], message[-32:]
        if not hmac.compare_digest(seal, self.seal(frame, TO_CLIENT)):
            raise AssertionError("a message from the server not sealed with this connection's key")
        fields = HEADER.unpack(frame[:HEADER.size])
        return fields, frame[HEADER.size:]

    def hello(self, client, token):
        """Proves the key; the welcome's header and body."""
        self.send_hello(client, token)
        answered = self.answer()
        assert answered is not None, "no welcome"
        self.session = struct.unpack("<Q", answered[1][:8])[0]
        return answered

    def send_hello(self, client, token):
        """Answers the challenge with a hello proven with token, and takes the key it gives."""
        challenge = self.receive()
        fields = HEADER.unpack(challenge[:HEADER.size])
        assert fields[1] == CHALLENGE, fields
        nonce = challenge[HEADER.size:]
        resume = (0).to_bytes(8, "little") + bytes(16)
        proof = hmac.new(token.encode(), b"kalvesta-remote hello 1" + nonce + text(client) + resume,
                         hashlib.sha256).digest()
        self.key = hmac.new(token.encode(), b"kalvesta-remote connection key 1" + nonce + text(client),
                            hashlib.sha256).digest()
        self.send_message(self.frame(HELLO, 0, text(client) + resume + proof))

    def acquire(self, request, board=0, wait_ms=0):
        self.send(ACQUIRE, request, struct.pack("<II", board, wait_ms))
        return self.answer()

    def watch(self, request, board=0):
        self.send(WATCH, request, struct.pack("<I", board))
        return self.answer()

    def close(self):
        self.socket.close()
