-- One password hash a request on the bare server.
wrk.method = "POST"
wrk.body = "bench-password"
