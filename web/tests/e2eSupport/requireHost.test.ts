import { afterEach, describe, expect, it, vi } from 'vitest';
import { requireHost } from '../../e2e/support/host';

// The gate of the host suites: a skip outside CI, and a failure naming what is
// missing whenever CI is set to anything, "1" and "yes" as much as "true".
describe('requireHost', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  const absent = '/nonexistent/sorvane-required-file';

  it.each([
    { ci: undefined, display: undefined, files: [], expected: false },
    { ci: '', display: undefined, files: [], expected: false },
    { ci: undefined, display: ':7', files: [absent], expected: false },
    { ci: '1', display: undefined, files: [], expected: /missing .*an X display/ },
    { ci: 'true', display: undefined, files: [], expected: /missing .*an X display/ },
    { ci: 'yes', display: ':7', files: [absent], expected: new RegExp(`missing .*${absent}`) },
  ])('CI=$ci, DISPLAY=$display, also needing $files: $expected', ({ ci, display, files, expected }) => {
    vi.stubEnv('CI', ci);
    vi.stubEnv('DISPLAY', display);
    if (expected instanceof RegExp) expect(() => requireHost(files)).toThrow(expected);
    else expect(requireHost(files)).toBe(expected);
  });
});
