import { afterEach, describe, expect, it, vi } from 'vitest';
import { requireHost } from '../../e2e/support/host';

// The gate of the host suites never skips: whatever CI holds, a missing
// display, WebDriver or needed file throws, naming what is missing.
describe('requireHost', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  const absentFile = '/nonexistent/sorvane-required-file';

  it.each([
    { ci: undefined, display: undefined, path: undefined, needs: [], expected: /missing .*an X display/ },
    { ci: '1', display: undefined, path: undefined, needs: [], expected: /missing .*an X display/ },
    { ci: 'true', display: ':7', path: undefined, needs: [absentFile], expected: new RegExp(`missing .*${absentFile}`) },
    { ci: undefined, display: ':7', path: '/nonexistent', needs: [], expected: /missing .*WebKitWebDriver on PATH/ },
    {
      ci: '',
      display: ':7',
      path: undefined,
      needs: ['sorvane-no-such-tool'],
      expected: /missing .*sorvane-no-such-tool on PATH/,
    },
  ])('CI=$ci, DISPLAY=$display, PATH=$path, also needing $needs: throws', ({ ci, display, path, needs, expected }) => {
    vi.stubEnv('CI', ci);
    vi.stubEnv('DISPLAY', display);
    if (path !== undefined) vi.stubEnv('PATH', path);
    expect(() => requireHost(needs)).toThrow(expected);
  });
});
