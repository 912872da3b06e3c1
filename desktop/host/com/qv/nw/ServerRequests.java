package com.qv.nw;

import java.net.ConnectException;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.net.http.HttpTimeoutException;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.concurrent.CompletionException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * The HTTP transport to the game server. A request is a POST of the JSON
 * body to the configured server: over HTTPS, or plain HTTP when the server
 * is on the loopback or the "server.plainhttp" setting asks for it. It runs
 * off the main thread under a time limit, and its reply always comes back
 * through ApiHTTPResponse on the main thread: the server's body, or a
 * failure body {"status":"failure","error":...} when no usable reply came,
 * so that no screen waits for ever.
 */
final class ServerRequests {
    static final String AUTH_HEADER = "VeldoAuth";

    // Requests are handed to the client on this thread: the
    // client's set-up (its TLS context above all) takes a while and must not
    // hold up the game's frame.
    private static final ExecutorService sender = Executors.newSingleThreadExecutor(runnable -> {
        Thread t = new Thread(runnable, "desktop-host-requests");
        t.setDaemon(true);
        return t;
    });
    private static HttpClient client; // made and used on the sender thread

    private ServerRequests() {}

    /** Reads the settings now, on the caller's thread; the network work happens on the sender's. */
    static void send(String path, String body, String command) {
        if (HostSettings.text("server.host").isEmpty()) {
            HostLog.once("no game server is set up (ORBLIX_SERVER_HOST, or host= in server.conf): "
                    + "online features answer with failures");
            reply(command, failureBody("No game server is set up"));
            return;
        }
        URI address = address(path);
        if (address == null) {
            fail(command, "The game server's address is not valid");
            return;
        }
        double limit = HostSettings.seconds("request.seconds", 15);
        Duration timeout = Duration.ofMillis(Math.max(1, Math.round(limit * 1000)));
        String credential = HostSettings.text("server.credential");
        HostLog.call("send", "POST " + address, command);
        sender.execute(() -> transmit(address, timeout, credential, body, command));
    }

    private static volatile Future<?> warmUp;

    /** Sets the client up ahead of the first request. */
    static void warmUp() {
        warmUp = sender.submit(ServerRequests::client);
    }

    /**
     * Waits at most `millis` for the client's set-up to finish; true when it
     * has. The set-up reads the runtime's security files (a directory
     * listing among them): a process that ends in its middle leaves them
     * open, which a leak check at exit reports.
     */
    static boolean awaitWarmUp(long millis) {
        Future<?> pending = warmUp;
        if (pending == null) return true;
        try {
            pending.get(millis, TimeUnit.MILLISECONDS);
            return true;
        } catch (TimeoutException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        } catch (ExecutionException e) {
            return true; // it ended, if badly: the first request reports the failure
        }
    }

    private static HttpClient client() {
        if (client == null) client = HttpClient.newBuilder().followRedirects(HttpClient.Redirect.NEVER).build();
        return client;
    }

    private static void transmit(URI address, Duration timeout, String credential, String body, String command) {
        try {
            HttpRequest.Builder request = HttpRequest.newBuilder(address)
                    .timeout(timeout)
                    .header("Content-Type", "application/json")
                    .POST(HttpRequest.BodyPublishers.ofString(body, StandardCharsets.UTF_8));
            if (!credential.isEmpty()) request.header(AUTH_HEADER, "Basic " + credential);
            client().sendAsync(request.build(), HttpResponse.BodyHandlers.ofByteArray())
                    // The request's own time-out ends with the reply's headers; this
                    // one also bounds the body.
                    .orTimeout(timeout.toMillis() + 100, TimeUnit.MILLISECONDS)
                    .whenComplete((response, error) -> {
                        if (error != null)
                            fail(command, describe(error));
                        else
                            answer(command, response.statusCode(), new String(response.body(), StandardCharsets.UTF_8));
                    });
        } catch (RuntimeException e) {
            fail(command, "The request could not be sent");
        }
    }

    /** Where a request for `path` goes; null when no server is set up or its address is not valid. */
    static URI address(String path) {
        String host = HostSettings.text("server.host");
        if (host.isEmpty()) return null;
        try {
            URI uri = new URI(scheme(host) + "://" + host + (path.startsWith("/") ? "" : "/") + path);
            // The setting names a server, nothing more: no user part, no path of its own.
            return uri.getHost() != null && uri.getRawUserInfo() == null ? uri : null;
        } catch (URISyntaxException e) {
            return null;
        }
    }

    /** "http" for a server on the loopback or when a setting asks for it, else "https". */
    static String scheme(String host) {
        return HostSettings.flag("server.plainhttp") || isLoopback(host) ? "http" : "https";
    }

    /** True for localhost, 127.x.x.x and ::1, with or without a port; names are not looked up. */
    static boolean isLoopback(String hostAndPort) {
        String name = hostAndPort;
        if (name.startsWith("[")) {
            int end = name.indexOf(']');
            name = end > 0 ? name.substring(1, end) : name;
        } else if (name.indexOf(':') == name.lastIndexOf(':') && name.indexOf(':') >= 0) {
            name = name.substring(0, name.indexOf(':'));
        }
        name = name.toLowerCase();
        if (name.equals("localhost") || name.endsWith(".localhost") || name.equals("::1")) return true;
        String[] parts = name.split("\\.", -1);
        if (parts.length != 4 || !parts[0].equals("127")) return false;
        for (String part : parts) {
            if (part.isEmpty() || part.length() > 3 || !part.chars().allMatch(Character::isDigit)) return false;
            if (Integer.parseInt(part) > 255) return false;
        }
        return true;
    }

    private static void answer(String command, int status, String body) {
        boolean ok = status >= 200 && status < 300;
        if (ok && !body.isEmpty()) {
            reply(command, body);
        } else if (!ok && body.trim().startsWith("{")) {
            // The server explained its refusal in a reply body of its own.
            reply(command, body);
        } else if (ok) {
            fail(command, "The game server sent an empty reply");
        } else {
            fail(command, "The game server answered with HTTP status " + status);
        }
    }

    private static String describe(Throwable error) {
        Throwable cause = error instanceof CompletionException && error.getCause() != null ? error.getCause() : error;
        if (cause instanceof HttpTimeoutException || cause instanceof TimeoutException)
            return "The game server did not answer in time";
        if (cause instanceof ConnectException) return "Could not connect to the game server";
        return "Network error while talking to the game server";
    }

    private static void fail(String command, String error) {
        HostLog.info("request " + command + " failed: " + error);
        reply(command, failureBody(error));
    }

    private static String failureBody(String error) {
        return "{\"status\":\"failure\",\"error\":" + Json.quote(error) + "}";
    }

    private static void reply(String command, String body) {
        MainThread.post("ApiHTTPResponse " + command, () -> ScoreWrapper.ApiHTTPResponse(command, body));
    }
}
