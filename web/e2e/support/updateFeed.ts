// A release feed on 127.0.0.1 for the updater's end-to-end test: the host's
// own test server (host/tests/updater/feed_server.py) behind a certificate
// from a throw-away CA, and packages signed with a minisign test key, both
// made by the host's feed_fixture.py. Nothing leaves the machine.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const UPDATER_TESTS = resolve(import.meta.dirname, '../../../host/tests/updater');
const SERVER = join(UPDATER_TESTS, 'feed_server.py');
const FIXTURE = join(UPDATER_TESTS, 'feed_fixture.py');

export class UpdateFeed {
  private constructor(
    readonly dir: string,
    readonly port: number,
    private readonly server: ChildProcess,
    private readonly routes: Record<string, unknown> = {},
  ) {}

  /** Makes the CA, the server's certificate and the signing keys in dir (as the host's updater tests do), and starts serving. */
  static async start(dir: string): Promise<UpdateFeed> {
    const at = (name: string) => join(dir, name);
    execFileSync('/usr/bin/python3', [FIXTURE, 'keys', dir], { stdio: 'pipe' });
    await writeFile(at('routes.json'), '{}');
    const server = spawn('/usr/bin/python3', [SERVER, at('server.pem'), at('server.key'), at('routes.json')], {
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const line = await new Promise<string>((ok, no) => {
      createInterface({ input: server.stdout! }).once('line', ok);
      server.once('exit', (code) => no(new Error(`feed server ended with ${code}`)));
    });
    return new UpdateFeed(dir, Number(line), server);
  }

  url(path: string): string {
    return `https://127.0.0.1:${this.port}${path}`;
  }

  get caFile(): string {
    return join(this.dir, 'ca.pem');
  }

  /** Base64 of the public-key file, as the updater takes it. */
  async publicKey(): Promise<string> {
    return (await readFile(join(this.dir, 'test.pub'))).toString('base64');
  }

  /**
   * Serves the file at /pkg and a feed record offering it as `version`. The
   * signature's trusted comment names the release it was made for: `version`
   * unless `signedFor` says another.
   */
  async offer(version: string, packagePath: string, signedFor = version): Promise<void> {
    const signatureFile = `${packagePath}.minisig`;
    const key = join(this.dir, 'test.key');
    const comment = `version:${signedFor} platform:linux-x86_64`;
    execFileSync('minisign', ['-S', '-s', key, '-m', packagePath, '-x', signatureFile, '-t', comment], {
      stdio: 'pipe',
    });
    const signature = (await readFile(signatureFile)).toString('base64');
    this.routes['/pkg'] = { body_file: packagePath };
    this.routes['/feed'] = {
      body: JSON.stringify({ version, platforms: { 'linux-x86_64': { url: this.url('/pkg'), signature } } }),
    };
    await writeFile(join(this.dir, 'routes.json'), JSON.stringify(this.routes));
  }

  /** The feed answers only once a file exists at `goAhead`. */
  async holdFeed(goAhead: string): Promise<void> {
    this.routes['/feed'] = { ...(this.routes['/feed'] as object), hold: goAhead };
    await writeFile(join(this.dir, 'routes.json'), JSON.stringify(this.routes));
  }

  /** The feed offers nothing newer from now on (204). */
  async nothingNew(): Promise<void> {
    this.routes['/feed'] = { status: 204 };
    await writeFile(join(this.dir, 'routes.json'), JSON.stringify(this.routes));
  }

  stop(): void {
    this.server.stdin?.end();
    this.server.kill('SIGTERM');
  }
}
